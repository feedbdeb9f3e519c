// The component's identity, buses, activation and state.
#include "plugin/vst3/component.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "plugin/session/saved_state.h"
#include "plugin/vst3/plug_view.h"
#include "plugin/vst3/text16.h"

// Hosts store the class id in their projects to find the plug-in again, so changing it would
// orphan saved sessions.
const vst3::Uid kComponentClassId = vst3::MakeUid(0x4272756D, 0x686F6C64, 0x56535433, 0x4B5A3437);

namespace {

bool IsAudioBus(vst3::int32 type, vst3::int32 index) { return type == vst3::kAudio && index == 0; }

}  // namespace

// Covers a host that releases the object without terminating it. After an earlier terminate the
// pointers are already null, so nothing is released twice.
Component::~Component() { terminate(); }

vst3::tresult V3_API Component::queryInterface(const vst3::TUID iid, void** object) {
    if (!object) return vst3::kInvalidArgument;
    *object = nullptr;
    // Each interface is a separate base with its own address, so the cast must name the one asked
    // for. FUnknown is reached through IComponent, as a direct cast would be ambiguous, and the
    // same pointer has to come back each time for it to serve as the object's identity.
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
    // The caller receives a reference of its own and has to release it.
    addRef();
    return vst3::kResultOk;
}

vst3::uint32 V3_API Component::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

vst3::uint32 V3_API Component::release() {
    // The acquire-release order lets the thread that drops the last reference see what the others
    // wrote before it deletes. left is a local, so returning it afterwards touches no member.
    const vst3::uint32 left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

vst3::tresult V3_API Component::initialize(vst3::FUnknown* context) {
    if (preamp_.record()) return vst3::kResultFalse;  // initialised already
    if (!preamp_.Open(this, PreampSession::kInitialRate, PreampSession::kNominalBlock)) return vst3::kInternalError;
    try {
        // With the members' starting values this gives buffers of 4096 frames at 44100 Hz.
        audio_.prepare(maxFrames_, sampleRate_);
        programs_.build();
    } catch (...) {
        // No exception may cross into the host. Closing undoes the Open above, because an open
        // record is what marks the component as initialised.
        preamp_.Close();
        return vst3::kOutOfMemory;
    }
    audio_.setPrograms(&programs_);
    followRestoredState();
    if (context) {
        // Takes a reference for as long as the pointer is kept; terminate gives it back.
        context->addRef();
        context_ = context;
    }
    return vst3::kResultOk;
}

vst3::tresult V3_API Component::terminate() {
    // The view goes first, as it reads the preamp session that is closed below.
    if (view_) view_->detachFromComponent();
    view_ = nullptr;
    // Has to come before Close, since setActive refuses to work without a record.
    if (active_) setActive(0);
    preamp_.Close();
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
    // Event buses are reported as none, and an unknown direction has no bus.
    return type == vst3::kAudio && known ? 1 : 0;
}

vst3::tresult V3_API Component::getBusInfo(vst3::int32 type, vst3::int32 direction, vst3::int32 index,
                                           vst3::BusInfo& bus) {
    if (!IsAudioBus(type, index) || (direction != vst3::kInput && direction != vst3::kOutput))
        return vst3::kInvalidArgument;
    bus = {};
    bus.mediaType = vst3::kAudio;
    bus.direction = direction;
    // The count follows the component's current channel setting, so a host that changed the
    // arrangement should read the bus again.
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
    if (!preamp_.record()) return vst3::kNotInitialized;
    const bool activate = state != 0;
    // A repeated call changes nothing, so the dry history and a running fade survive it.
    if (activate == active_) return vst3::kResultOk;
    if (activate) audio_.reset();
    if (activate)
        preamp_.Activate();
    else
        preamp_.Deactivate();
    active_ = activate;
    // A latency change not yet told is dropped, as VST 3 hosts read the latency afresh when they
    // activate a plug-in.
    latencyPending_.store(false, std::memory_order_relaxed);
    return vst3::kResultOk;
}

vst3::tresult V3_API Component::getState(vst3::IBStream* stream) {
    if (!stream || !preamp_.record()) return vst3::kInvalidArgument;
    const std::span<const unsigned char> chunk = preamp_.Save();
    if (chunk.empty()) return vst3::kInternalError;
    const auto size = static_cast<vst3::int32>(chunk.size());
    unsigned char tail[saved_state::kTailSize];
    // The bypass lives in AudioPath and is no part of the preamp's chunk, so it travels in a tail
    // of its own behind it.
    saved_state::WriteTail(tail, audio_.bypass() >= 0.5);
    vst3::int32 written = 0, tailWritten = 0;
    // A short write counts as a failure, since a cut-off state might not restore. The cast is
    // there because the stream's write takes a non-const pointer.
    if (stream->write(const_cast<unsigned char*>(chunk.data()), size, &written) != vst3::kResultOk || written != size)
        return vst3::kResultFalse;
    if (stream->write(tail, static_cast<vst3::int32>(sizeof tail), &tailWritten) != vst3::kResultOk ||
        tailWritten != static_cast<vst3::int32>(sizeof tail))
        return vst3::kResultFalse;
    return vst3::kResultOk;
}

bool Component::restore(vst3::IBStream* stream) {
    // The stream to its end (pieces, as a host may give less than asked),
    // refused past the largest state.
    constexpr vst3::int32 kPiece = 1 << 16;
    std::vector<unsigned char> bytes;
    for (;;) {
        const std::size_t at = bytes.size();
        // Tested before each growth, so an endless stream is given up at most one piece past the
        // limit.
        if (at > saved_state::kLargestState) return false;
        bytes.resize(at + kPiece);
        vst3::int32 read = 0;
        const vst3::tresult result = stream->read(bytes.data() + at, kPiece, &read);
        // A count above kPiece would make the resize below keep bytes that were never read.
        if (read < 0 || read > kPiece) return false;
        bytes.resize(at + static_cast<std::size_t>(read));
        // An error ends the reading like the end of the stream does; the bytes gathered so far are
        // judged by the tests below.
        if (result != vst3::kResultOk || read == 0) break;
    }
    // A chunk followed by neither a record nor a whole tail restores as the
    // chunk alone, whatever follows it taken for a damaged tail.
    saved_state::Parts parts;
    if (bytes.size() < saved_state::kChunkSize || bytes.size() > saved_state::kLargestState) return false;
    // If the split fails on 300 bytes with a 260-byte chunk, the tail becomes the last 40 and only
    // the 260 are tested as a state.
    if (!saved_state::SplitState(bytes.data(), bytes.size(), saved_state::kChunkSize, parts))
        parts = {0, bytes.size() - saved_state::kChunkSize};
    // Nothing has been changed up to here, so a stream refused by this test or an earlier one
    // leaves the settings as they were.
    if (!preamp_.IsState(bytes.data(), bytes.size() - parts.tail)) return false;
    // The bypass from the tail; without one (a state saved by another
    // format, or an older state) or with a damaged one the bypass is off.
    bool bypass = false;
    if (!parts.tail || !saved_state::ReadTail(bytes.data() + bytes.size() - parts.tail, parts.tail, bypass))
        bypass = false;
    // Set ahead of the comparison below, so a state that differs only in its bypass still takes
    // effect.
    audio_.setBypass(bypass ? 1.0 : 0.0);
    audio_.wake();
    // Save gives the state without the tail, so the tail must be cut off before the two can be
    // compared.
    bytes.resize(bytes.size() - parts.tail);
    // The same state again (a host restores the component and then the
    // controller, which is the same object) changes nothing more.
    const std::span<const unsigned char> current = preamp_.Save();
    if (current.size() == bytes.size() && std::memcmp(bytes.data(), current.data(), bytes.size()) == 0) return true;
    return preamp_.Restore(bytes.data(), bytes.size());
}

vst3::tresult V3_API Component::setState(vst3::IBStream* stream) {
    if (!stream || !preamp_.record()) return vst3::kInvalidArgument;
    try {
        if (!restore(stream)) return vst3::kResultFalse;
        // Runs only after a successful restore, as it looks up the program that matches the state
        // now in place.
        followRestoredState();
        return vst3::kResultOk;
    } catch (...) {
        // The byte buffer in restore grows with the stream, so running out of memory is answered
        // here and does not reach the host as an exception.
        return vst3::kOutOfMemory;
    }
}

vst3::tresult V3_API Component::setComponentState(vst3::IBStream* stream) { return setState(stream); }
