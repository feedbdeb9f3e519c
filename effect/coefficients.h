// The numbers the preamp's sample chain runs on, derived from the sliders,
// the sample rate and the tone stack's component values.
#pragma once

#include <cstdint>

// The constants the initialisation section sets: the tone stack's
// components (farads, ohms), the Bass pot's taper base and the decibel
// divisor. Zero until it runs.
struct PreampConstants {
    double c1 = 0, c2 = 0, c3 = 0, r1 = 0, r2 = 0, r3 = 0, r4 = 0;
    double bass_taper = 0;
    double db_divisor = 0;
};

// What the derivation reads: the sliders, the sample rate and the constants.
struct CoefficientInputs : PreampConstants {
    double cutoff = 50;        // slider 1, 0..100
    double resonance_db = 0;   // slider 2
    double gain = 1;           // slider 3
    double stages = 9;         // slider 4
    double stereo = 1;         // slider 5: 0 "ON", 1 "OFF"
    double bass = 0.5;         // slider 11
    double middle = 0.5;       // slider 13
    double treble = 0.5;       // slider 15
    double output_db = 0;      // slider 16
    double oversample = 3;     // slider 20: 0 off, 1 2x, 2 4x, 3 8x
    double quality = 0;        // slider 21: 0 Standard, 1 High
    double input_db = 0;       // slider 22: the trim before the chain, in true decibels
    double gate_threshold_db = -97;  // slider 23: kGateOff, or -96..0 dBFS
    double gate_release_ms = 150;    // slider 24: hold and fall together
    double tuner_mute = 0;     // slider 25: 1 mutes the output
    double cabinet = 0;             // slider 26: 0 Off, the built-in cabinets, then the user's IR
    double cabinet_mix = 100;       // slider 27: the cabinet's share of the output, percent
    double cabinet_level_db = 0;    // slider 28: the cabinet's gain, true decibels
    double cabinet_normalize = 1;   // slider 29: 1 scales the user's IR to the built-ins' loudness
    double sample_rate = 44100;
};

// The values the initialisation section gives the constants: the tone
// stack's components (680 pF, 20 nF, 20 nF; treble, bass and middle pots and
// the fixed resistor), the Bass pot's taper base and the decibel divisor.
namespace preamp_constants {
constexpr double kToneC1 = 6.8e-10, kToneC2 = 2e-8, kToneC3 = 2e-8;
constexpr double kToneR1 = 250000, kToneR2 = 1000000, kToneR3 = 25000, kToneR4 = 47000;
// The Bass pot's taper: position (taper^bass - 1) / (taper - 1), an
// audio-taper curve whose base is chosen for exactly -15 dB at half travel:
// (10^(15/20) - 1)^2, since at bass = 0.5 the position is
// 1 / (sqrt(taper) + 1).
constexpr double kBassTaper = 21.375950097876814;
// The Output slider's gain is exp(dB / kDbDivisor). 8.65617025 is 6 / ln 2
// (to nine digits), not the 20 / ln 10 = 8.6859 of true decibels: every +6
// on the slider doubles the level, so +24 is x16. Changing it changes every
// output level but the one at 0 dB.
constexpr double kDbDivisor = 8.65617025;

// All of them, as the initialisation section sets them.
constexpr PreampConstants kInitConstants = {kToneC1, kToneC2, kToneC3, kToneR1, kToneR2,
                                            kToneR3, kToneR4, kBassTaper, kDbDivisor};
}  // namespace preamp_constants

// Inputs with the initialisation section's constants filled in.
inline CoefficientInputs WithInitConstants(CoefficientInputs in) {
    static_cast<PreampConstants&>(in) = preamp_constants::kInitConstants;
    return in;
}

// The input high-pass, a biquad in direct form I:
// y = hp_b0 x + hp_b1 x1 + hp_b2 x2 - hp_a1 y1 - hp_a2 y2.
struct HighPassCoefficients {
    double hp_b0 = 0, hp_b1 = 0, hp_b2 = 0, hp_a1 = 0, hp_a2 = 0;
};

// The tone stack, third order in direct form I, normalised to a0 = 1.
struct ToneStackCoefficients {
    double tone_b0 = 0, tone_b1 = 0, tone_b2 = 0, tone_b3 = 0, tone_a1 = 0, tone_a2 = 0, tone_a3 = 0;
};

// The noise gate, at the base rate. Its detector takes the magnitude of the
// high-passed input: at or above gate_open a closed gate opens; an open
// gate stays open while it reaches gate_close (6 dB lower) at least once in
// every gate_hold frames, and closes after gate_hold frames below it. The
// gain moves as one pole, gain' = gain * coef + bias: towards 1 with the
// attack's pair while open (99% of the way in 0.5 ms), towards the floor
// with the fall's pair while closed (from 1 to twice the floor over the
// fall). The gain multiplies the waveshaper's output, before the tone stack.
struct GateCoefficients {
    double gate_on = 0;  // 1 when a threshold is set; 0 Off, and the gate does not run
    double gate_open = 0, gate_close = 0;
    double gate_hold = 0;  // whole frames
    double gate_attack = 0, gate_attack_bias = 0;
    double gate_fall = 0, gate_fall_bias = 0;
};

// The gate's floor: -100 dB, deep enough that a pause's hum and hiss,
// however far the drive lifts it, ends below -90 dBFS.
inline constexpr double kGateFloor = 1e-5;

// A complete set: the sample chain only ever sees whole sets.
struct Coefficients : HighPassCoefficients, ToneStackCoefficients, GateCoefficients {
    double os_index = 0;     // 0..3: off, 2x, 4x, 8x
    double os_rate = 0;      // the waveshaper's rate in hertz
    double high_quality = 0; // 1 High's resampling filters, 0 Standard's half-bands
    double stereo_on = 0;    // 1 independent stereo, 0 mono
    double stage_count = 0;  // waveshaper stages
    double lp_stage = 0;     // stage after which the inter-stage low-pass acts
    double lp_coef = 0;
    double drive = 0;
    double hp_freq = 0;  // whole hertz
    double out_gain = 0;
    // Applied outside the chain: the input trim's gain (1 at 0 dB, which is
    // then no multiply at all) and the tuner mute's output gain, 1 or 0.
    double in_gain = 1;
    double mute_gain = 1;
    // The cabinet stage after the output gain (effect/cabinet_stage.h): the
    // choice (0 Off), the wet share 0..1, the cabinet's gain, and whether
    // the user's IR is normalised (1) or played as it is (0).
    double cab_choice = 0;
    double cab_mix = 1;
    double cab_level = 1;
    double cab_normalise = 1;
    // Intermediate values, kept for inspection.
    double hp_d = 0;       // resonance factor of the high-pass
    double bass_pos = 0;   // the Bass pot's position after its taper
    // The tone stack's analog transfer function (b1 s + b2 s^2 + b3 s^3) /
    // (a0 + a1 s + a2 s^2 + a3 s^3) before discretisation.
    double tone_s_b[4] = {0, 0, 0, 0};
    double tone_s_a[4] = {0, 0, 0, 0};
    CoefficientInputs source;  // what the set was derived from
};

Coefficients ComputeCoefficients(const CoefficientInputs& in) noexcept;

// The input high-pass's corner frequency for a cutoff slider value, in whole
// hertz: the hp_freq of every set derived with that cutoff, at any sample
// rate.
double HighPassCornerHz(double cutoff) noexcept;
