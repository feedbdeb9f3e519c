// The cabinet stage: the preamp's output (after its level, before the
// ceiling) through a speaker cabinet's impulse response, mixed with the dry
// signal, at no added latency.
//
// Voices: a voice is one cabinet prepared at one sample rate (its IRs
// transformed, a convolver per channel bound to them). The editor's thread
// prepares a bank of voices: every built-in cabinet, and the player's own IR
// when there is one. The bank goes to the audio thread through a mailbox (an
// atomic pointer): the audio thread adopts the newest bank at a block's
// start and hands the bank it no longer needs back through a second
// mailbox, which the editor's thread empties and frees. The audio thread
// never allocates, frees, locks or waits; the editor's side serialises
// itself with a mutex the audio thread never touches.
//
// Cross-fades: the output is dry * d + the playing voice * p + the voice
// fading out * f. A changed choice fades the new voice in from silence and
// the old one out over kFadeSeconds (the new voice's convolvers start from
// silence, which the fade covers); mix and level changes glide d and p over
// the same time. A change that comes while a fade runs waits for it to end,
// except a change back, which turns the fade round. Off, with every fade
// over, runs nothing: the output is then the input, to the bit.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "effect/cabinet/convolver.h"
#include "effect/cabinet/user_impulse.h"
#include "effect/output_level.h"

namespace cabinet {

// The choices: 0 Off, 1 .. kBuiltinChoices the built-in cabinets in their
// table's order, then the player's own IR.
inline constexpr int kOffChoice = 0;
inline constexpr int kBuiltinChoices = 4;
inline constexpr int kUserChoice = kBuiltinChoices + 1;
inline constexpr int kVoiceChoices = kBuiltinChoices + 1;

// What the stage plays, as the coefficient set carries it.
struct StageSettings {
    int choice = kOffChoice;
    double mix = 1;         // the wet share, 0..1: dry * (1 - mix) + cabinet * mix
    double level = 1;       // the cabinet's gain, after the mix share
    bool normalise = true;  // the user IR scaled to the built-ins' loudness
    bool stereo = false;    // the right channel has a chain (and a convolution) of its own
};

class Stage {
public:
    static constexpr double kFadeSeconds = 0.02;
    // Frames the stage works on at once; longer runs are cut into these.
    static constexpr int kChunkFrames = 256;

    Stage();
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // [ui thread] Prepares the voices for a sample rate: the built-in
    // cabinets and the user IR in use, resampled to it, handed to the audio
    // thread. Nothing when the bank in hand already has that rate.
    void Prepare(double sample_rate);
    // [ui thread] The player's IR from now on (null: none; choosing User
    // then plays nothing but the dry signal), prepared at the rate last
    // prepared and handed over.
    void SetUserImpulse(std::shared_ptr<const UserImpulse> ir);
    std::shared_ptr<const UserImpulse> UserImpulseInUse() const;
    // [ui thread] The rate of the voices prepared last; 0 before Prepare.
    double PreparedRate() const;
    // [ui thread] The normalising gain of the user IR at the prepared rate
    // (1 without one); a stereo IR's of both channels, as Stereo plays it
    // (in mono its left channel plays, levelled by its own).
    double UserNormalisingGain() const;
    // [ui thread] Frees the bank the audio thread handed back, if any.
    void Collect();

    // [audio thread] At a block's start: takes a newer bank when one waits,
    // then the settings. Where the signal starts over (open, resume, a new
    // rate), everything is taken at once, the convolvers cleared.
    void Adopt(const StageSettings& settings, bool starts_over) noexcept;
    // [audio thread] Whether Process changes anything: false while Off and
    // no fade or glide runs.
    bool Active() const noexcept { return active_; }
    // [audio thread] Frames of both channels in place (the right one only
    // read in stereo; in mono it receives the left's result).
    void Process(double* left, double* right, int frames) noexcept;

    // A prepared cabinet (stage.cpp).
    struct Voice;
    struct Bank;

private:
    void ProcessChunk(double* left, double* right, int frames) noexcept;
    Voice* Wanted() const noexcept;
    void StartFade(Voice* wanted) noexcept;
    void Retarget() noexcept;
    bool TryRetire(Bank* bank) noexcept;
    void Publish(std::unique_ptr<Bank> bank);
    std::unique_ptr<Bank> MakeBank(double rate, const Bank* reuse) const;

    // Editor side.
    mutable std::mutex ui_mutex_;
    std::shared_ptr<const UserImpulse> user_;
    double rate_ = 0;
    double user_gain_ = 1;
    std::array<std::shared_ptr<Voice>, kVoiceChoices> keep_;  // the voices of the bank published last

    // The mailboxes.
    std::atomic<Bank*> pending_{nullptr};
    std::atomic<Bank*> retired_{nullptr};

    // Audio side.
    Bank* bank_ = nullptr;       // in use
    Bank* old_bank_ = nullptr;   // replaced, kept until its voices' fades end
    Voice* playing_ = nullptr;
    Voice* fading_ = nullptr;
    StageSettings settings_;
    OutputLevel dry_, wet_, fade_;
    int fade_frames_ = 1;
    bool active_ = false;
    double buffer_[4][kChunkFrames] = {};
};

}  // namespace cabinet
