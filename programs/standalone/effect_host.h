// The standalone program's side of the effect: one instance made through
// the same path the module's entry point takes, driven through its record
// as any VST 2.4 host drives it.
#pragma once

#include <string>
#include <vector>

#include "platform/vst/aeffectx.h"
#include "plugin/session/preamp_session.h"
#include "programs/standalone/state_store.h"

namespace standalone {

class EffectHost {
public:
    EffectHost();  // throws std::runtime_error when no instance is made
    EffectHost(const EffectHost&) = delete;
    EffectHost& operator=(const EffectHost&) = delete;

    AEffect* Effect() const { return preamp_.record(); }
    const PreampSession& Preamp() const { return preamp_; }
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) {
        return preamp_.Dispatch(opcode, index, value, ptr, opt);
    }

    // Suspends, sets the rate and block size, resumes.
    void Configure(double sampleRate, VstInt32 blockSize);
    void Suspend();

    // The effect's latency in samples; the audio thread may change it.
    VstInt32 Latency() const { return preamp_.Latency(); }

    std::vector<float> Parameters() const;
    std::vector<unsigned char> State();
    // Whether the effect took the bytes as its state.
    bool SetState(const std::vector<unsigned char>& bytes);
    // The name the editor shows with the settings and the settings its
    // changed mark is against; set after the state, they bring the name and
    // its mark back. A note whose reference is no state of the effect's is
    // left.
    PresetNote Note() const;
    void SetNote(const PresetNote& note);

private:
    PreampSession preamp_;
};

}  // namespace standalone
