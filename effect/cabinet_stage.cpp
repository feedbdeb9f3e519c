/*
 * Prepares cabinet voices on the editor's side and mixes them into the signal on the audio side.
 * Prepare and SetUserImpulse build a bank under ui_mutex_ and Publish puts it in pending_; Adopt
 * takes it and settles which voice plays and which fades, then ProcessChunk convolves and mixes. A
 * replaced bank returns through retired_, which Collect empties. Banks made at one rate share
 * their built-in voices by pointer, so a new user IR leaves a playing built-in undisturbed.
 */
#include "effect/cabinet_stage.h"

#include <cmath>
#include <utility>
#include <vector>

#include "effect/cabinet/builtin_cabinets.h"
#include "effect/cabinet/loudness.h"
#include "effect/cabinet/resample.h"

namespace cabinet {

struct Stage::Voice {
    // A mono response puts the same IR in both slots; the two convolvers stay separate because
    // each channel has its own history.
    std::shared_ptr<const ConvolverIr> ir[2];
    Convolver conv[2];
    // The normalising gains (the user IR's; 1 for a built-in cabinet): in
    // Stereo of both channels' mean power, in mono of the left channel's
    // alone, which is all that plays there.
    double gain = 1, mono_gain = 1;
    bool user = false;

    void Reset(bool stereo) noexcept {
        conv[0].Reset();
        if (stereo) conv[1].Reset();
    }
};

struct Stage::Bank {
    double rate = 0;
    // Indexed by choice - 1. A null slot is a choice with nothing to play, which Wanted turns into
    // the dry signal.
    std::array<std::shared_ptr<Voice>, kVoiceChoices> voices;

    // Compares addresses, not contents: a voice made again from the same IR counts as another
    // voice and gets a cross-fade.
    bool Holds(const Voice* voice) const noexcept {
        for (const auto& v : voices)
            if (v.get() == voice) return true;
        return false;
    }
};

namespace {

// An IR at the session's rate, with the response it had at its own: the
// resampler keeps amplitudes, so the taps are scaled by the rates' ratio.
std::vector<double> AtRate(std::vector<double> taps, double from, double to) {
    if (from == to) return taps;
    std::vector<double> out = Resample(taps, from, to);
    // From 48000 to 96000 there are twice as many taps of the same height, which would double the
    // response, so each is scaled by 0.5.
    const double scale = from / to;
    for (double& t : out) t *= scale;
    return out;
}

std::vector<double> Doubles(const float* samples, std::size_t n) { return std::vector<double>(samples, samples + n); }

std::shared_ptr<Stage::Voice> MakeVoice(const std::vector<double>& left, const std::vector<double>* right) {
    auto voice = std::make_shared<Stage::Voice>();
    voice->ir[0] = ConvolverIr::Make(left);
    voice->ir[1] = right ? ConvolverIr::Make(*right) : voice->ir[0];
    voice->conv[0].Bind(voice->ir[0]);
    voice->conv[1].Bind(voice->ir[1]);
    return voice;
}

}  // namespace

Stage::Stage() = default;

// The audio thread must have stopped using the stage by now: bank_ and old_bank_ are its own
// pointers, freed here without any synchronisation.
Stage::~Stage() {
    delete pending_.exchange(nullptr);
    delete retired_.exchange(nullptr);
    if (old_bank_ != bank_) delete old_bank_;
    delete bank_;
}

std::unique_ptr<Stage::Bank> Stage::MakeBank(double rate, const Bank* reuse) const {
    auto bank = std::make_unique<Bank>();
    bank->rate = rate;
    for (int i = 0; i < kBuiltinChoices; ++i) {
        // At an unchanged rate the voice itself is shared, with its convolver state, so the audio
        // thread can change banks in the middle of its sound.
        if (reuse && reuse->rate == rate) {
            bank->voices[static_cast<std::size_t>(i)] = reuse->voices[static_cast<std::size_t>(i)];
            continue;
        }
        const BuiltinCabinet* cab = BuiltinCabinetAt(static_cast<std::size_t>(i));
        if (!cab) continue;
        bank->voices[static_cast<std::size_t>(i)] =
            MakeVoice(AtRate(Doubles(cab->samples, cab->length), cab->sample_rate, rate), nullptr);
    }
    if (user_) {
        const std::vector<double> left = AtRate(Doubles(user_->left.data(), user_->left.size()), user_->sample_rate, rate);
        std::vector<double> right;
        if (user_->Stereo()) right = AtRate(Doubles(user_->right.data(), user_->right.size()), user_->sample_rate, rate);
        auto voice = MakeVoice(left, user_->Stereo() ? &right : nullptr);
        voice->user = true;
        // Measured on the resampled taps, the ones that will play. With powers of 1 left and 3
        // right, mono_gain comes from 1 and gain from their mean, 2.
        const double left_power = WeightedPowerGain(left, rate);
        voice->mono_gain = NormalisingGain(left_power);
        voice->gain = user_->Stereo() ? NormalisingGain((left_power + WeightedPowerGain(right, rate)) / 2) : voice->mono_gain;
        bank->voices[kUserChoice - 1] = std::move(voice);
    }
    return bank;
}

// Called with ui_mutex_ held. The bank belongs to the audio side once it is in pending_, so
// callers copy what they need from it beforehand.
void Stage::Publish(std::unique_ptr<Bank> bank) {
    Collect();
    delete pending_.exchange(bank.release(), std::memory_order_acq_rel);  // one the audio thread never took
}

void Stage::Prepare(double sample_rate) {
    // A rate out of range, or NaN, leaves the bank in hand and rate_ as they were.
    if (!(sample_rate >= kLowestRate && sample_rate <= kHighestRate)) return;
    std::lock_guard<std::mutex> lock(ui_mutex_);
    if (rate_ == sample_rate) return;
    rate_ = sample_rate;
    auto bank = MakeBank(sample_rate, nullptr);
    user_gain_ = bank->voices[kUserChoice - 1] ? bank->voices[kUserChoice - 1]->gain : 1.0;
    keep_ = bank->voices;
    Publish(std::move(bank));
}

void Stage::SetUserImpulse(std::shared_ptr<const UserImpulse> ir) {
    std::lock_guard<std::mutex> lock(ui_mutex_);
    user_ = std::move(ir);
    // Before the first Prepare there is no rate to resample to; the IR is just stored, and Prepare
    // picks it up from user_.
    if (rate_ == 0) return;
    // A temporary bank lends MakeBank the voices from keep_, since the published bank may already
    // be in the audio thread's hands. Only the user voice is then computed.
    Bank built_ins;
    built_ins.rate = rate_;
    built_ins.voices = keep_;
    auto bank = MakeBank(rate_, &built_ins);
    user_gain_ = bank->voices[kUserChoice - 1] ? bank->voices[kUserChoice - 1]->gain : 1.0;
    keep_ = bank->voices;
    Publish(std::move(bank));
}

std::shared_ptr<const UserImpulse> Stage::UserImpulseInUse() const {
    std::lock_guard<std::mutex> lock(ui_mutex_);
    return user_;
}

double Stage::PreparedRate() const {
    std::lock_guard<std::mutex> lock(ui_mutex_);
    return rate_;
}

double Stage::UserNormalisingGain() const {
    std::lock_guard<std::mutex> lock(ui_mutex_);
    return user_gain_;
}

void Stage::Collect() { delete retired_.exchange(nullptr, std::memory_order_acq_rel); }

// Succeeds only when the mailbox is empty. Overwriting a bank still waiting there would lose it,
// so on false the caller keeps its bank and tries again at a later Adopt.
bool Stage::TryRetire(Bank* bank) noexcept {
    Bank* empty = nullptr;
    return retired_.compare_exchange_strong(empty, bank, std::memory_order_acq_rel, std::memory_order_relaxed);
}

Stage::Voice* Stage::Wanted() const noexcept {
    if (!bank_ || settings_.choice < 1 || settings_.choice > kVoiceChoices) return nullptr;
    return bank_->voices[static_cast<std::size_t>(settings_.choice - 1)].get();
}

// The playing voice's gain: its share of the mix at the cabinet's level,
// the user IR's normalising gain where asked for.
namespace {
// For example mix 0.5, level 2 and a normalising gain of 3 give 3 for the user IR, and 1 for a
// built-in.
double WetGain(const StageSettings& s, const Stage::Voice& v) {
    return s.mix * s.level * (v.user && s.normalise ? (s.stereo ? v.gain : v.mono_gain) : 1.0);
}
}  // namespace

void Stage::Retarget() noexcept {
    // With no voice playing the dry signal goes to full level whatever the mix, so Off at mix 1 is
    // not silence.
    const double dry = playing_ ? 1 - settings_.mix : 1.0;
    dry_.GlideTo(dry, fade_frames_);
    if (playing_) wet_.GlideTo(WetGain(settings_, *playing_), fade_frames_);
}

// Needs fading_ to be null, or the voice still fading would be cut off. The old voice takes its
// level along in fade_, even in mid-glide, so it doesn't jump; the new one starts at 0 and the
// Retarget that follows in Adopt raises it.
void Stage::StartFade(Voice* wanted) noexcept {
    fading_ = playing_;
    fade_ = wet_;
    fade_.GlideTo(0, fade_frames_);
    playing_ = wanted;
    wet_.Snap(0);
    if (playing_) playing_->Reset(true);
}

void Stage::Adopt(const StageSettings& settings, bool starts_over) noexcept {
    // A newer bank, unless the one before it still sounds. Where the signal
    // starts over nothing sounds: a bank kept for a fade goes back first, so
    // the new rate's voices play from the first frame.
    if (old_bank_ && starts_over && TryRetire(old_bank_)) old_bank_ = nullptr;
    // While an old bank is held, a newer one stays in pending_ for a later block, so at most two
    // banks are in use here.
    if (!old_bank_) {
        if (Bank* bank = pending_.exchange(nullptr, std::memory_order_acq_rel)) {
            Bank* before = bank_;
            bank_ = bank;
            if (before) {
                // The replaced bank has to outlive any voice that still sounds and that the new
                // bank lacks, as when the user IR is exchanged while it plays.
                const bool sounds = !starts_over && ((playing_ && !bank->Holds(playing_)) ||
                                                     (fading_ && !bank->Holds(fading_)));
                if (sounds || !TryRetire(before)) old_bank_ = before;
            }
        }
    }
    // Compared before settings_ is overwritten, or the change from mono would go unseen.
    const bool stereo_on = settings.stereo && !settings_.stereo;
    settings_ = settings;
    fade_frames_ = OutputLevel::GlideFrames(bank_ ? bank_->rate : 48000.0, kFadeSeconds);
    Voice* wanted = Wanted();
    if (starts_over) {
        fading_ = nullptr;
        playing_ = wanted;
        if (playing_) playing_->Reset(true);
        dry_.Snap(playing_ ? 1 - settings_.mix : 1.0);
        wet_.Snap(playing_ ? WetGain(settings_, *playing_) : 0.0);
        fade_.Snap(0);
    } else {
        // The right channel's convolutions start from silence where stereo
        // comes on: they did not run in mono.
        if (stereo_on) {
            if (playing_) playing_->conv[1].Reset();
            if (fading_) fading_->conv[1].Reset();
        }
        if (wanted != playing_) {
            if (!fading_) {
                StartFade(wanted);
            } else if (wanted == fading_) {
                // The voice turning back has been convolving all through its fade, so it isn't
                // reset; swapping the levels with the voices lets both go on from where they are.
                std::swap(playing_, fading_);
                std::swap(wet_, fade_);
                fade_.GlideTo(0, fade_frames_);
            }
            // Otherwise the change waits for the fade under way to end.
        }
        Retarget();
    }
    // Runs at every Adopt, so a bank kept for a fade goes back at the first block after that fade
    // ends, or later if the mailbox is still full.
    if (old_bank_ && !(playing_ && old_bank_->Holds(playing_) && !bank_->Holds(playing_)) &&
        !(fading_ && old_bank_->Holds(fading_) && !bank_->Holds(fading_)) && TryRetire(old_bank_))
        old_bank_ = nullptr;
    active_ = playing_ || fading_ || dry_.Gliding() || dry_.Current() != 1.0;
}

void Stage::Process(double* left, double* right, int frames) noexcept {
    if (!active_) return;
    // Each pass must fit buffer_: 600 frames run as 256, 256 and 88.
    for (int start = 0; start < frames; start += kChunkFrames) {
        const int n = frames - start < kChunkFrames ? frames - start : kChunkFrames;
        ProcessChunk(left + start, right + start, n);
    }
}

void Stage::ProcessChunk(double* left, double* right, int frames) noexcept {
    const bool stereo = settings_.stereo;
    // The convolvers write to buffers of their own because both voices and the dry share still
    // need the unmixed input in io.
    double* const play[2] = {buffer_[0], buffer_[1]};
    double* const fade[2] = {buffer_[2], buffer_[3]};
    double* const io[2] = {left, right};
    const int channels = stereo ? 2 : 1;
    for (int c = 0; c < channels; ++c) {
        if (playing_) playing_->conv[c].Process(io[c], play[c], frames);
        if (fading_) fading_->conv[c].Process(io[c], fade[c], frames);
    }
    // fade_ needn't be tested: its level counts only while a voice is fading.
    if (!dry_.Gliding() && !wet_.Gliding() && !fading_) {
        // Standing levels: the common case, without a level per frame.
        const double d = dry_.Current(), p = playing_ ? wet_.Current() : 0.0;
        for (int c = 0; c < channels; ++c) {
            double* x = io[c];
            const double* y = play[c];
            if (!playing_) {
                if (d != 1.0)
                    for (int i = 0; i < frames; ++i) x[i] *= d;
            } else if (d == 0.0 && p == 1.0) {
                for (int i = 0; i < frames; ++i) x[i] = y[i];
            } else {
                for (int i = 0; i < frames; ++i) x[i] = x[i] * d + y[i] * p;
            }
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            // Each level advances once per frame, outside the channel loop, so both channels get
            // the same gain.
            const double d = dry_.Next(), p = wet_.Next(), f = fade_.Next();
            for (int c = 0; c < channels; ++c) {
                double y = io[c][i] * d;
                if (playing_) y += play[c][i] * p;
                if (fading_) y += fade[c][i] * f;
                io[c][i] = y;
            }
        }
    }
    if (!stereo)
        for (int i = 0; i < frames; ++i) right[i] = left[i];
    // Dropping the voice here lets the next Adopt start a change that was waiting or hand back the
    // bank kept for it.
    if (fading_ && !fade_.Gliding()) fading_ = nullptr;
    active_ = playing_ || fading_ || dry_.Gliding() || dry_.Current() != 1.0;
}

}  // namespace cabinet
