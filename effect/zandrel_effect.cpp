#include "effect/zandrel_effect.h"

#include <cmath>
#include <utility>

#include "effect/fast_chain.h"
#include "effect/state_slots.h"

namespace {

constexpr int kPanelWidth = 736;
constexpr int kPanelHeight = 312;

// Each constant of the initialisation section: its effect variable and its
// field of the derivation's inputs.
constexpr std::pair<Shared<double> TZandrelEffect::*, double PreampConstants::*> kConstantVariables[] = {
    {&TZandrelEffect::tone_c1, &PreampConstants::c1},       {&TZandrelEffect::tone_c2, &PreampConstants::c2},
    {&TZandrelEffect::tone_c3, &PreampConstants::c3},       {&TZandrelEffect::tone_r1, &PreampConstants::r1},
    {&TZandrelEffect::tone_r2, &PreampConstants::r2},       {&TZandrelEffect::tone_r3, &PreampConstants::r3},
    {&TZandrelEffect::tone_r4, &PreampConstants::r4},       {&TZandrelEffect::bass_taper, &PreampConstants::bass_taper},
    {&TZandrelEffect::db_divisor, &PreampConstants::db_divisor},
};

}  // namespace

TZandrelEffect::TZandrelEffect() {
    effect_name = "Brumhold (Guitar Preamp)";
    product_name = "Brumhold";
    program_name = "Brumhold";
    vendor_name = "ostrik";
    vendor_version = BRUMHOLD_VENDOR_VERSION;  // the project's version, 1000 for 1.0.0
    unique_id = FourCharId('K', 'Z', '4', '7');
    io_channels = 2;
    editor_width = kPanelWidth;
    editor_height = kPanelHeight;

    for (const Control& c : kControls) {
        DeclareSlider(c.slider, nullptr, c.default_value, c.minimum, c.maximum, c.host_step, "", c.label, c.name);
        for (const char* text : c.names)
            if (text) AppendSliderName(text);
        if (c.off_text) SetSliderOffName(c.off_text);
    }

}

void TZandrelEffect::Reset() {
    TZandrel::Reset();
    ClearEffectVariables();
    for (auto [variable, field] : kConstantVariables) this->*variable = 0.0;
    latency_table = 0.0;
    os_index_prev = 0.0;
    panel = PanelState{};
    preset_bar_state = PresetBarState{};
    active_ = PublishedSet{};
    level_ = OutputLevel{};
    input_level_.Snap(1);
    mute_level_.Snap(1);
    starts_.fetch_add(1, std::memory_order_acq_rel);
    left_ = ChannelState{};
    right_ = ChannelState{};
    fade_.frames_left = 0;
    for (int image : {kSkinImage, kKnobImage, kSwitchImage, kRigImage}) file_table[image] = kPanelImageFiles[image];
    StoreLiterals({"Courier New"});  // kFontFaceLiteral
}

void TZandrelEffect::Resume() {
    starts_.fetch_add(1, std::memory_order_acq_rel);  // before the sets the resume publishes
    TZandrel::Resume();
}

bool TZandrelEffect::load_cabinet_file(const std::string& path, std::string& reason) {
    std::shared_ptr<const cabinet::UserImpulse> ir = cabinet::LoadUserImpulse(path, reason);
    if (!ir) return false;
    cabinet_stage.SetUserImpulse(std::move(ir));
    return true;
}

cabinet::StageSettings TZandrelEffect::CabinetSettings(const Coefficients& k) noexcept {
    cabinet::StageSettings s;
    s.choice = static_cast<int>(k.cab_choice);
    s.mix = k.cab_mix;
    s.level = k.cab_level;
    s.normalise = k.cab_normalise != 0;
    s.stereo = !IsEqual(k.stereo_on, 0);
    return s;
}

void TZandrelEffect::OnInit() {
    // The cabinet's voices at the rate the signal starts at, before the set
    // that starts it over, so the audio thread takes both together.
    cabinet_stage.Prepare(sample_rate);
    for (auto [variable, field] : kConstantVariables) this->*variable = preamp_constants::kInitConstants.*field;
    for (int k = 0; k < 8; ++k) MemoryCell(latency_table + k) = kLatencies[k];
    os_index_prev = -1;
}

void TZandrelEffect::OnSlider() { update_coefficients(); }

CoefficientInputs TZandrelEffect::GatherInputs() const {
    CoefficientInputs in;
    in.cutoff = slider_values[kCutoffSlider];
    in.resonance_db = slider_values[kResonanceSlider];
    in.gain = slider_values[kGainSlider];
    in.stages = slider_values[kStagesSlider];
    in.stereo = slider_values[kStereoSlider];
    in.bass = slider_values[kBassSlider];
    in.middle = slider_values[kMiddleSlider];
    in.treble = slider_values[kTrebleSlider];
    in.output_db = slider_values[kOutputSlider];
    in.oversample = slider_values[kOversampleSlider];
    in.quality = slider_values[kQualitySlider];
    in.input_db = slider_values[kInputSlider];
    in.gate_threshold_db = slider_values[kGateThresholdSlider];
    in.gate_release_ms = slider_values[kGateReleaseSlider];
    in.tuner_mute = slider_values[kTunerMuteSlider];
    in.cabinet = slider_values[kCabinetSlider];
    in.cabinet_mix = slider_values[kCabinetMixSlider];
    in.cabinet_level_db = slider_values[kCabinetLevelSlider];
    in.cabinet_normalize = slider_values[kCabinetNormalizeSlider];
    in.sample_rate = sample_rate;
    for (auto [variable, field] : kConstantVariables) in.*field = this->*variable;
    return in;
}

void TZandrelEffect::update_coefficients() {
    std::uint64_t ticket = handover_.TakeTicket();
    PublishedSet set;
    set.starts = starts_.load(std::memory_order_acquire);
    set.crossfades = crossfades_.load(std::memory_order_relaxed);
    set.k = ComputeCoefficients(GatherInputs());
    const double latency_index = set.k.os_index + 4 * set.k.high_quality;
    const bool latencyChanged = !IsEqual(os_index_prev, latency_index);
    double latency = 0.0;
    if (latencyChanged) {
        latency = MemoryCell(latency_table + latency_index);
        os_index_prev = latency_index;
    }
    handover_.Publish(ticket, set);
    // The latency goes out after the set it belongs to: a block whose
    // prelude reports it has that set waiting, and a host that reads it
    // before the next block reads the latency that block will have.
    if (latencyChanged) {
        latency_samples = latency;
        ReportLatencyNow();
    }
}

// Every set published after this one carries the new count, so the audio
// thread crossfades even when it adopts a later set in its place.
void TZandrelEffect::crossfade_coefficients() {
    crossfades_.fetch_add(1, std::memory_order_relaxed);
    update_coefficients();
}

void TZandrelEffect::OnBlock() {
    bool adopted = false;
    const bool starts_over = adopt_set(adopted);
    // Every block: a bank of voices may wait without a new set.
    cabinet_stage.Adopt(CabinetSettings(active_.k), starts_over);
}

bool TZandrelEffect::adopt_set(bool& adopted) noexcept {
    const std::uint32_t starts_before = active_.starts;
    const std::uint32_t crossfades_before = active_.crossfades;
    const double rate_before = active_.k.source.sample_rate;
    const Coefficients before = active_.k;
    adopted = handover_.Adopt(active_);
    if (!adopted) return false;
    const Coefficients& k = active_.k;
    const bool starts_over = active_.starts != starts_before || !(k.source.sample_rate == rate_before);
    bool crossfade = !starts_over && active_.crossfades != crossfades_before && fade_.frames_left == 0;
    if (!IsEqual(k.high_quality, before.high_quality)) {
        crossfade = false;  // the quality's own fade
        if (!starts_over && fade_.frames_left > 0) {
            reverse_fade(before);  // back to the quality still fading out
        } else {
            if (!starts_over) {
                fade_.k = before;
                fade_.level = level_;
                fade_.left = left_;
                fade_.right = right_;
                fade_.frames_left = kFadeFrames;
            }
            ClearOversampling(left_);
            ClearOversampling(right_);
        }
    }
    if (crossfade) {
        // The chain on the new set keeps the memories and starts at its level.
        fade_.k = before;
        fade_.level = level_;
        fade_.left = left_;
        fade_.right = right_;
        fade_.frames_left = kFadeFrames;
        level_.Snap(k.out_gain);
    } else if (starts_over) {
        // The signal starts over: nothing of it has been heard at this level.
        fade_.frames_left = 0;
        left_.ClearForSignalStart();
        right_.ClearForSignalStart();
        level_.Snap(k.out_gain);
        input_level_.Snap(k.in_gain);
        mute_level_.Snap(k.mute_gain);
    } else {
        level_.GlideTo(k.out_gain, OutputLevel::GlideFrames(k.source.sample_rate));
        input_level_.GlideTo(k.in_gain, OutputLevel::GlideFrames(k.source.sample_rate));
        mute_level_.GlideTo(k.mute_gain, OutputLevel::GlideFrames(k.source.sample_rate, kMuteSeconds));
    }
    return starts_over;
}

void TZandrelEffect::OnSample() {
    input_level_.ApplyTo(&sample_vars[0], &sample_vars[1], 1);
    input_tap.Write(&sample_vars[0], &sample_vars[1], 1);
    run_frame();
    mute_level_.ApplyTo(&sample_vars[0], &sample_vars[1], 1);
    output_tap.Write(&sample_vars[0], &sample_vars[1], 1);
}

void TZandrelEffect::run_frame() noexcept {
    // With the cabinet in, the chains stop before the clip, which comes
    // after the cabinet.
    const bool cab = cabinet_stage.Active();
    if (fade_.frames_left > 0) {
        double from_left = sample_vars[0], from_right = sample_vars[1];
        process_frame(fade_.k, fade_.level.Next(), fade_.left, fade_.right, from_left, from_right, !cab);
        process_frame(active_.k, level_.Next(), left_, right_, sample_vars[0], sample_vars[1], !cab);
        mix_fade(&from_left, &from_right, &sample_vars[0], &sample_vars[1], 1);
    } else {
        process_frame(active_.k, level_.Next(), left_, right_, sample_vars[0], sample_vars[1], !cab);
    }
    if (cab) {
        double left = sample_vars[0], right = sample_vars[1];
        cabinet_stage.Process(&left, &right, 1);
        sample_vars[0] = clip_output(left);
        sample_vars[1] = clip_output(right);
    }
}

bool TZandrelEffect::ProcessSampleRun(double* left, double* right, std::int32_t frames) {
    const auto count = static_cast<std::size_t>(frames > 0 ? frames : 0);
    input_level_.ApplyTo(left, right, frames);
    input_tap.Write(left, right, count);
    run_block(left, right, frames);
    mute_level_.ApplyTo(left, right, frames);
    output_tap.Write(left, right, count);
    return true;
}

void TZandrelEffect::run_block(double* left, double* right, std::int32_t frames) noexcept {
    const bool cab = cabinet_stage.Active();
    if (fade_.frames_left > 0 && frames <= kSampleRunFrames) {
        double from_left[kSampleRunFrames], from_right[kSampleRunFrames];
        for (std::int32_t i = 0; i < frames; ++i) from_left[i] = left[i], from_right[i] = right[i];
        fast_chain::process_block(fade_.k, fade_.level, fade_.left, fade_.right, from_left, from_right, frames, !cab);
        fast_chain::process_block(active_.k, level_, left_, right_, left, right, frames, !cab);
        mix_fade(from_left, from_right, left, right, frames);
    } else {
        fast_chain::process_block(active_.k, level_, left_, right_, left, right, frames, !cab);
    }
    if (cab) {
        cabinet_stage.Process(left, right, frames);
        fast_chain::clip_block(left, right, frames);  // times 1 is exact: clip_output of each
    }
}

// Counts fade_.frames_left down from 1024. The first 64 frames give an into of -63 to 0 and so
// only the old chain; at 960 left, into is 1 and the new chain gets 1/960; at 1 left, into is 960
// and it gets all. If the fade ends inside a run, the remaining frames already hold the new
// chain's output and stay untouched.
void TZandrelEffect::mix_fade(const double* from_left, const double* from_right, double* left, double* right,
                              int frames) noexcept {
    for (int i = 0; i < frames && fade_.frames_left > 0; ++i) {
        const int into = kFadeFrames - fade_.frames_left + 1 - kFadeWarmup;  // frames of the fade proper
        const double to = into <= 0 ? 0.0 : static_cast<double>(into) / (kFadeFrames - kFadeWarmup);
        left[i] = from_left[i] + (left[i] - from_left[i]) * to;
        right[i] = from_right[i] + (right[i] - from_right[i]) * to;
        --fade_.frames_left;
    }
}

void TZandrelEffect::reverse_fade(const Coefficients& before) noexcept {
    std::swap(fade_.left, left_);
    std::swap(fade_.right, right_);
    std::swap(fade_.level, level_);
    fade_.k = before;
    // The next frame would give the chain fading in `into` steps of the
    // fade proper; the chain taking its place gets what the other one
    // would have kept.
    constexpr int kProper = kFadeFrames - kFadeWarmup;
    const int into = kFadeFrames - fade_.frames_left + 1 - kFadeWarmup;
    const int reversed = kProper - (into < 0 ? 0 : into);
    fade_.frames_left = kFadeFrames + 1 - kFadeWarmup - reversed;
}

void TZandrelEffect::OnSerialize() {
    FileRecord& state = file_records[0];
    RepeatCount(kSavedSlots, [&, i = 1.0]() mutable {
        Shared<double>& slot = SliderCell(i);
        const int number = static_cast<int>(i);
        double value = state_slots::Saved(number, slot);
        FileVar(state, value);
        // A non-finite saved value leaves the slider as it is.
        if (std::isfinite(value)) slot = state_slots::Restored(number, value);
        i = i + 1;
    });
}
