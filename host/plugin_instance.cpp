#include "host/plugin_instance.h"

#include <cstring>

namespace host {

namespace {

// The instance being created: its entry point asks for the host version
// before any record exists, so the callback cannot find it through one.
thread_local PluginInstance* creating = nullptr;

constexpr char kHostVendor[] = "Brumhold";
constexpr char kHostProduct[] = "Brumhold test host";

}  // namespace

std::unique_ptr<PluginInstance> PluginInstance::Create(EntryProc entry, HostScript script) {
    if (!entry) return nullptr;
    std::unique_ptr<PluginInstance> instance(new PluginInstance(std::move(script)));
    creating = instance.get();
    AEffect* effect = entry(&PluginInstance::HostCallback);
    creating = nullptr;
    if (!effect || effect->magic != kEffectMagic) return nullptr;
    effect->user = instance.get();
    instance->effect_ = effect;
    return instance;
}

PluginInstance::~PluginInstance() {
    if (effect_) Close();
}

VstIntPtr VSTCALLBACK PluginInstance::HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                   VstIntPtr value, void* ptr, float opt) {
    auto* self = effect && effect->user ? static_cast<PluginInstance*>(effect->user) : creating;
    return self ? self->Answer(effect, opcode, index, value, ptr, opt) : 0;
}

VstIntPtr PluginInstance::Answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
    if (opcode >= 0 && static_cast<std::size_t>(opcode) < kOpcodes)
        counts_[static_cast<std::size_t>(opcode)].fetch_add(1, std::memory_order_relaxed);
    std::size_t slot = logSize_.fetch_add(1, std::memory_order_relaxed);
    if (slot < kLogCapacity) log_[slot] = HostRequest{opcode, index, value, opt, effect == nullptr};

    switch (opcode) {
        case audioMasterVersion: return script_.version;
        case audioMasterGetTime:
            return script_.timeInfo ? reinterpret_cast<VstIntPtr>(&*script_.timeInfo) : 0;
        case audioMasterProcessEvents: {
            const auto* list = static_cast<const VstEvents*>(ptr);
            if (list && list->numEvents > 0 && list->events[0]) {
                const VstEvent* event = list->events[0];
                lastEventSize_ = event->byteSize > 0 && event->byteSize <= 64 ? event->byteSize : 0;
                std::memcpy(lastEvent_.data(), event, static_cast<std::size_t>(lastEventSize_));
            }
            return script_.processEventsAnswer;
        }
        case audioMasterUpdateDisplay: return script_.updateDisplayAnswer;
        case audioMasterWantMidi: return 1;
        case audioMasterGetVendorString:
            if (ptr) std::strcpy(static_cast<char*>(ptr), kHostVendor);
            return ptr ? 1 : 0;
        case audioMasterGetProductString:
            if (ptr) std::strcpy(static_cast<char*>(ptr), kHostProduct);
            return ptr ? 1 : 0;
        case audioMasterGetVendorVersion: return 1000;
        case audioMasterGetLanguage: return 1;
        case audioMasterCanDo: {
            const char* text = static_cast<const char*>(ptr);
            if (!text) return 0;
            for (const char* known : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
                                      "receiveVstMidiEvent", "supplyIdle", "sizeWindow"})
                if (std::strcmp(text, known) == 0) return 1;
            return 0;
        }
        default: return 0;
    }
}

VstIntPtr PluginInstance::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

void PluginInstance::Close() {
    if (!effect_) return;
    AEffect* effect = effect_;
    effect_ = nullptr;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void PluginInstance::ProcessReplacing(float** inputs, float** outputs, VstInt32 frames) {
    if (effect_) effect_->processReplacing(effect_, inputs, outputs, frames);
}

void PluginInstance::ProcessDoubleReplacing(double** inputs, double** outputs, VstInt32 frames) {
    if (effect_) effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
}

void PluginInstance::SetParameter(VstInt32 index, float value) {
    if (effect_) effect_->setParameter(effect_, index, value);
}

float PluginInstance::GetParameter(VstInt32 index) {
    return effect_ ? effect_->getParameter(effect_, index) : 0.0f;
}

std::string PluginInstance::Text(VstInt32 opcode, VstInt32 index, char fill) {
    char buffer[kTextBuffer];
    std::memset(buffer, fill, sizeof buffer);
    buffer[kTextBuffer - 1] = 0;
    Dispatch(opcode, index, 0, buffer);
    return std::string(buffer);
}

std::vector<unsigned char> PluginInstance::GetChunk(bool preset) {
    void* data = nullptr;
    VstIntPtr size = Dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    if (size <= 0 || !data) return {};
    auto* bytes = static_cast<unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

VstIntPtr PluginInstance::SetChunk(const std::vector<unsigned char>& bytes, bool preset) {
    std::vector<unsigned char> copy(bytes);  // the host's own memory, as a real host passes it
    return Dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                    copy.empty() ? nullptr : copy.data());
}

VstIntPtr PluginInstance::CanDo(const char* text) {
    return Dispatch(effCanDo, 0, 0, const_cast<char*>(text));
}

int PluginInstance::Count(VstInt32 opcode) const {
    if (opcode < 0 || static_cast<std::size_t>(opcode) >= kOpcodes) return 0;
    return counts_[static_cast<std::size_t>(opcode)].load(std::memory_order_relaxed);
}

std::vector<HostRequest> PluginInstance::Requests() const {
    std::size_t size = logSize_.load(std::memory_order_relaxed);
    if (size > kLogCapacity) size = kLogCapacity;
    return std::vector<HostRequest>(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(size));
}

void PluginInstance::ClearRequests() {
    for (auto& count : counts_) count.store(0, std::memory_order_relaxed);
    logSize_.store(0, std::memory_order_relaxed);
}

}  // namespace host
