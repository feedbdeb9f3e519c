#include "plugin/lv2/embedded_effect.h"

#include "effect/zandrel_effect.h"
#include "runtime/instance.h"

namespace {

// The wrapper asks its host for the interface version, the time record and
// a display refresh, some of them from the audio thread: constant answers,
// no time record, nothing else done.
VstIntPtr VSTCALLBACK EmbeddedHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The block size the runtime shows effect code; the preamp itself takes any
// number of frames per call.
constexpr VstIntPtr kNominalBlock = 1024;

}  // namespace

EmbeddedEffect CreateEmbeddedEffect(double sampleRate) noexcept {
    EmbeddedEffect made;
    try {
        auto* effect = new TZandrelEffect();
        made.record = CreateEffectInstance(effect, EmbeddedHost);
        if (!made.record) return {};
        made.runtime = effect;
        Dispatch(made, effOpen);
        Dispatch(made, effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
        Dispatch(made, effSetBlockSize, 0, kNominalBlock);
    } catch (...) {
        DestroyEmbeddedEffect(made);
        return {};
    }
    return made;
}

void DestroyEmbeddedEffect(EmbeddedEffect& effect) noexcept {
    if (effect.record) Dispatch(effect, effClose);
    effect = {};
}

VstIntPtr Dispatch(const EmbeddedEffect& effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                   float opt) noexcept {
    // The dispatcher lets no exception out.
    if (!effect.record || !effect.record->dispatcher) return 0;
    return effect.record->dispatcher(effect.record, opcode, index, value, ptr, opt);
}
