#include "plugin/vst3/preamp_instance.h"

#include <atomic>

#include "effect/zandrel_effect.h"
#include "runtime/instance.h"

namespace {

constexpr VstIntPtr kNominalBlock = 1024;  // what effect code sees; the preamp takes any run of frames
constexpr float kInitialRate = 44100.0f;   // until the host's set-up

PreampEvents* EventsOf(AEffect* record) { return record ? static_cast<PreampEvents*>(record->user) : nullptr; }

// [any thread] The wrapper's requests. The interface version makes the
// instance; edits, latency changes, window sizes and the time record go to
// the plug-in; everything else is answered with 0.
VstIntPtr VSTCALLBACK PreampHost(AEffect* record, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*,
                                 float) {
    if (opcode == audioMasterVersion) return kVstVersion;
    PreampEvents* events = EventsOf(record);
    if (!events) return 0;
    switch (opcode) {
        case audioMasterBeginEdit: events->editBegin(index); return 1;
        case audioMasterAutomate: events->editValue(index); return 1;
        case audioMasterEndEdit: events->editEnd(index); return 1;
        case audioMasterIOChanged: events->latencyChanged(); return 1;
        case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(events->timeInfo());
        case audioMasterSizeWindow:
            return events->resizeWindow(index, static_cast<std::int32_t>(value)) ? 1 : 0;
        default: return 0;
    }
}

}  // namespace

PreampInstance CreatePreamp(PreampEvents* events) noexcept {
    PreampInstance made;
    try {
        auto* effect = new TZandrelEffect();
        made.record = CreateEffectInstance(effect, PreampHost);
        if (!made.record) return {};
        made.runtime = effect;
        made.effect = effect;
        made.record->user = events;
        Dispatch(made, effOpen);
        Dispatch(made, effSetSampleRate, 0, 0, nullptr, kInitialRate);
        Dispatch(made, effSetBlockSize, 0, kNominalBlock);
    } catch (...) {
        DestroyPreamp(made);
        return {};
    }
    return made;
}

void DestroyPreamp(PreampInstance& preamp) noexcept {
    if (preamp.record) Dispatch(preamp, effClose);
    preamp = {};
}

VstIntPtr Dispatch(const PreampInstance& preamp, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                   float opt) noexcept {
    // The dispatcher lets no exception out.
    if (!preamp.record || !preamp.record->dispatcher) return 0;
    return preamp.record->dispatcher(preamp.record, opcode, index, value, ptr, opt);
}

std::int32_t PreampLatency(const PreampInstance& preamp) noexcept {
    if (!preamp.record) return 0;
    return std::atomic_ref<VstInt32>(preamp.record->initialDelay).load(std::memory_order_relaxed);
}
