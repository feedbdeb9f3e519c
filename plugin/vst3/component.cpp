// The component's identity, buses, activation and state.
#include "plugin/vst3/component.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "plugin/saved_state.h"
#include "plugin/vst3/plug_view.h"
#include "plugin/vst3/text16.h"

const vst3::Uid kComponentClassId = vst3::MakeUid(0x4272756D, 0x686F6C64, 0x56535433, 0x4B5A3437);

namespace {

// The preamp's state begins with this marker.
constexpr float kStateMarker = -1000.0f;

bool IsAudioBus(vst3::int32 type, vst3::int32 index) { return type == vst3::kAudio && index == 0; }

}  // namespace

Component::~Component() { terminate(); }

vst3::tresult V3_API Component::queryInterface(const vst3::TUID iid, void** object) {
    if (!object) return vst3::kInvalidArgument;
    *object = nullptr;
    if (vst3::SameUid(iid, vst3::kFUnknownIid) || vst3::SameUid(iid, vst3::kIPluginBaseIid) ||
        vst3::SameUid(iid, vst3::kIComponentIid)) {
        *object = static_cast<vst3::IComponent*>(this);
    } else if (vst3::SameUid(iid, vst3::kIAudioProcessorIid)) {
        *object = static_cast<vst3::IAudioProcessor*>(this);
    } else if (vst3::SameUid(iid, vst3::kIProcessContextRequirementsIid)) {
        *object = static_cast<vst3::IProcessContextRequirements*>(this);
    } else if (vst3::SameUid(iid, vst3::kIEditControllerIid)) {
        *object = static_cast<vst3::IEditController*>(this);
    } else if (vst3::SameUid(iid, vst3::kIUnitInfoIid)) {
        *object = static_cast<vst3::IUnitInfo*>(this);
    } else {
        return vst3::kNoInterface;
    }
    addRef();
    return vst3::kResultOk;
}

vst3::uint32 V3_API Component::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

vst3::uint32 V3_API Component::release() {
    const vst3::uint32 left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

vst3::tresult V3_API Component::initialize(vst3::FUnknown* context) {
    if (preamp_.record) return vst3::kResultFalse;  // initialised already
    preamp_ = CreatePreamp(this);
    if (!preamp_.record) return vst3::kInternalError;
    try {
        audio_.prepare(maxFrames_, sampleRate_);
        programs_.build();
    } catch (...) {
        DestroyPreamp(preamp_);
        return vst3::kOutOfMemory;
    }
    audio_.setPrograms(&programs_);
    followRestoredState();
    if (context) {
        context->addRef();
        context_ = context;
    }
    return vst3::kResultOk;
}

vst3::tresult V3_API Component::terminate() {
    if (view_) view_->detachFromComponent();
    view_ = nullptr;
    if (active_) setActive(0);
    DestroyPreamp(preamp_);
    if (handler_) handler_->release();
    handler_ = nullptr;
    if (context_) context_->release();
    context_ = nullptr;
    return vst3::kResultOk;
}

// The component is its own controller: there is no controller class.
vst3::tresult V3_API Component::getControllerClassId(vst3::TUID) { return vst3::kNotImplemented; }

vst3::tresult V3_API Component::setIoMode(vst3::int32) { return vst3::kResultOk; }

vst3::int32 V3_API Component::getBusCount(vst3::int32 type, vst3::int32 direction) {
    const bool known = direction == vst3::kInput || direction == vst3::kOutput;
    return type == vst3::kAudio && known ? 1 : 0;
}

vst3::tresult V3_API Component::getBusInfo(vst3::int32 type, vst3::int32 direction, vst3::int32 index,
                                           vst3::BusInfo& bus) {
    if (!IsAudioBus(type, index) || (direction != vst3::kInput && direction != vst3::kOutput))
        return vst3::kInvalidArgument;
    bus = {};
    bus.mediaType = vst3::kAudio;
    bus.direction = direction;
    bus.channelCount = direction == vst3::kInput ? inputChannels_ : outputChannels_;
    CopyToUtf16(bus.name, direction == vst3::kInput ? "Input" : "Output", 128);
    bus.busType = vst3::kMain;
    bus.flags = vst3::kDefaultActive;
    return vst3::kResultOk;
}

vst3::tresult V3_API Component::getRoutingInfo(vst3::RoutingInfo&, vst3::RoutingInfo&) {
    return vst3::kNotImplemented;
}

// The one bus on each side is always processed; a host may switch it as it likes.
vst3::tresult V3_API Component::activateBus(vst3::int32 type, vst3::int32 direction, vst3::int32 index,
                                            vst3::TBool) {
    if (!IsAudioBus(type, index) || (direction != vst3::kInput && direction != vst3::kOutput))
        return vst3::kInvalidArgument;
    return vst3::kResultOk;
}

// The VST resume and suspend: a resume starts the filters from silence.
vst3::tresult V3_API Component::setActive(vst3::TBool state) {
    if (!preamp_.record) return vst3::kNotInitialized;
    const bool activate = state != 0;
    if (activate == active_) return vst3::kResultOk;
    ++quietLatency_;
    if (activate) audio_.reset();
    Dispatch(preamp_, effMainsChanged, 0, activate ? 1 : 0);
    --quietLatency_;
    active_ = activate;
    latencyPending_.store(false, std::memory_order_relaxed);
    return vst3::kResultOk;
}

vst3::tresult V3_API Component::getState(vst3::IBStream* stream) {
    if (!stream || !preamp_.record) return vst3::kInvalidArgument;
    void* data = nullptr;
    const VstIntPtr size = Dispatch(preamp_, effGetChunk, 0, 0, &data);
    if (size <= 0 || !data) return vst3::kInternalError;
    unsigned char tail[saved_state::kTailSize];
    saved_state::WriteTail(tail, audio_.bypass() >= 0.5);
    vst3::int32 written = 0, tailWritten = 0;
    if (stream->write(data, static_cast<vst3::int32>(size), &written) != vst3::kResultOk || written != size)
        return vst3::kResultFalse;
    if (stream->write(tail, static_cast<vst3::int32>(sizeof tail), &tailWritten) != vst3::kResultOk ||
        tailWritten != static_cast<vst3::int32>(sizeof tail))
        return vst3::kResultFalse;
    return vst3::kResultOk;
}

bool Component::restore(vst3::IBStream* stream) {
    void* current = nullptr;
    const VstIntPtr expected = Dispatch(preamp_, effGetChunk, 0, 0, &current);
    if (expected <= 0 || !current) return false;
    std::vector<unsigned char> chunk(static_cast<std::size_t>(expected));
    vst3::int32 read = 0;
    if (stream->read(chunk.data(), static_cast<vst3::int32>(expected), &read) != vst3::kResultOk || read != expected)
        return false;
    float marker = 0.0f;
    std::memcpy(&marker, chunk.data(), sizeof marker);
    if (marker != kStateMarker) return false;
    // The bypass from the tail; without one (a chunk saved by another
    // format, or an older state) the bypass is off.
    unsigned char tail[saved_state::kTailSize] = {};
    vst3::int32 tailRead = 0;
    bool bypass = false;
    if (stream->read(tail, static_cast<vst3::int32>(sizeof tail), &tailRead) != vst3::kResultOk ||
        !saved_state::ReadTail(tail, static_cast<std::size_t>(std::max(tailRead, 0)), bypass))
        bypass = false;
    audio_.setBypass(bypass ? 1.0 : 0.0);
    audio_.wake();
    // The same state again (a host restores the component and then the
    // controller, which is the same object) changes nothing more.
    if (std::memcmp(chunk.data(), current, chunk.size()) == 0) return true;
    Dispatch(preamp_, effSetChunk, 0, expected, chunk.data());
    return true;
}

vst3::tresult V3_API Component::setState(vst3::IBStream* stream) {
    if (!stream || !preamp_.record) return vst3::kInvalidArgument;
    try {
        if (!restore(stream)) return vst3::kResultFalse;
        followRestoredState();
        return vst3::kResultOk;
    } catch (...) {
        return vst3::kOutOfMemory;
    }
}

vst3::tresult V3_API Component::setComponentState(vst3::IBStream* stream) { return setState(stream); }
