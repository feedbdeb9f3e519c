// Derivation of the preamp's coefficients. The formulas are evaluated in the
// order written, so every build computes the same doubles.
#include "effect/coefficients.h"

#include <cmath>

#include "runtime/conventions.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kMaxStages = 16;
constexpr double kGateHysteresisDb = 6;     // the gate closes this far below where it opens
constexpr double kGateAttackSeconds = 5e-4; // floor to 1

// Resonant second-order high-pass at the base rate.
void InputHighPass(const CoefficientInputs& in, Coefficients& k) {
    k.hp_freq = HighPassCornerHz(in.cutoff);
    double w = (k.hp_freq + k.hp_freq) / in.sample_rate;  // fraction of the Nyquist frequency
    double d = std::pow(10.0, (1.5 - in.resonance_db) * 0.05);
    double ds = d * 0.5 * std::sin(w * kPi);
    double beta = (1 - ds) * 0.5 / (ds + 1);
    double gamma = (beta + 0.5) * std::cos(w * kPi);
    double alpha = (0.5 + beta + gamma) * 0.25;
    k.hp_d = d;
    k.hp_b0 = 2 * alpha;
    k.hp_b1 = -4 * alpha;
    k.hp_b2 = 2 * alpha;
    k.hp_a1 = -2 * gamma;
    k.hp_a2 = 2 * beta;
}

// The passive three-pot tone stack as a third-order analog filter H(s),
// brought to the base rate with the bilinear transform.
void ToneStack(const CoefficientInputs& in, Coefficients& k) {
    const double l = (std::pow(in.bass_taper, in.bass) - 1) / (in.bass_taper - 1);
    const double m = in.middle;
    const double t = in.treble;
    const double C1 = in.c1, C2 = in.c2, C3 = in.c3, R1 = in.r1, R2 = in.r2, R3 = in.r3, R4 = in.r4;
    k.bass_pos = l;

    double b1 = t * C1 * R1 + m * C3 * R3 + l * (C1 * R2 + C2 * R2) + (C1 * R3 + C2 * R3);
    double b2 = t * (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4) - m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
                m * (C1 * C3 * R1 * R3 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
                l * (C1 * C2 * R1 * R2 + C1 * C2 * R2 * R4 + C1 * C3 * R2 * R4) +
                l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) +
                (C1 * C2 * R1 * R3 + C1 * C2 * R3 * R4 + C1 * C3 * R3 * R4);
    double b3 = l * m * (C1 * C2 * C3 * R1 * R2 * R3 + C1 * C2 * C3 * R2 * R3 * R4) -
                m * m * (C1 * C2 * C3 * R1 * R3 * R3 + C1 * C2 * C3 * R3 * R3 * R4) +
                m * (C1 * C2 * C3 * R1 * R3 * R3 + C1 * C2 * C3 * R3 * R3 * R4) + t * C1 * C2 * C3 * R1 * R3 * R4 -
                t * m * C1 * C2 * C3 * R1 * R3 * R4 + t * l * C1 * C2 * C3 * R1 * R2 * R4;
    double a0 = 1;
    double a1 = (C1 * R1 + C1 * R3 + C2 * R3 + C2 * R4 + C3 * R4) + m * C3 * R3 + l * (C1 * R2 + C2 * R2);
    double a2 = m * (C1 * C3 * R1 * R3 - C2 * C3 * R3 * R4 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
                l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) - m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3) +
                l * (C1 * C2 * R2 * R4 + C1 * C2 * R1 * R2 + C1 * C3 * R2 * R4 + C2 * C3 * R2 * R4) +
                (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4 + C1 * C2 * R3 * R4 + C1 * C2 * R1 * R3 + C1 * C3 * R3 * R4 +
                 C2 * C3 * R3 * R4);
    double a3 = l * m * (C1 * C2 * C3 * R1 * R2 * R3 + C1 * C2 * C3 * R2 * R3 * R4) -
                m * m * (C1 * C2 * C3 * R1 * R3 * R3 + C1 * C2 * C3 * R3 * R3 * R4) +
                m * (C1 * C2 * C3 * R3 * R3 * R4 + C1 * C2 * C3 * R1 * R3 * R3 - C1 * C2 * C3 * R1 * R3 * R4) +
                l * C1 * C2 * C3 * R1 * R2 * R4 + C1 * C2 * C3 * R1 * R3 * R4;

    k.tone_s_b[1] = b1;
    k.tone_s_b[2] = b2;
    k.tone_s_b[3] = b3;
    k.tone_s_a[0] = a0;
    k.tone_s_a[1] = a1;
    k.tone_s_a[2] = a2;
    k.tone_s_a[3] = a3;

    const double c = 2 / (1 / in.sample_rate);  // bilinear constant at the base rate
    const double c2 = c * c, c3 = c * c * c;
    double B0 = -b1 * c - b2 * c2 - b3 * c3;
    double B1 = -b1 * c + b2 * c2 + 3 * b3 * c3;
    double B2 = b1 * c + b2 * c2 - 3 * b3 * c3;
    double B3 = b1 * c - b2 * c2 + b3 * c3;
    double A0 = -a0 - a1 * c - a2 * c2 - a3 * c3;
    double A1 = -3 * a0 - a1 * c + a2 * c2 + 3 * a3 * c3;
    double A2 = -3 * a0 + a1 * c + a2 * c2 - 3 * a3 * c3;
    double A3 = -a0 + a1 * c - a2 * c2 + a3 * c3;
    double norm = 1 / A0;
    k.tone_b0 = B0 * norm;
    k.tone_b1 = B1 * norm;
    k.tone_b2 = B2 * norm;
    k.tone_b3 = B3 * norm;
    k.tone_a1 = A1 * norm;
    k.tone_a2 = A2 * norm;
    k.tone_a3 = A3 * norm;
}

// The gate: thresholds from dBFS, the release split into a hold of a
// quarter of it and a fall over the rest, and the one-pole pairs at the
// base rate.
void NoiseGate(const CoefficientInputs& in, Coefficients& k) {
    k.gate_on = in.gate_threshold_db >= -96.5 ? 1.0 : 0.0;  // kGateOff (and NaN) is Off
    if (k.gate_on == 0) return;
    const double threshold_db = Min(in.gate_threshold_db, 0.0);
    k.gate_open = std::pow(10.0, Max(threshold_db, -96.0) / 20);
    k.gate_close = k.gate_open * std::pow(10.0, -kGateHysteresisDb / 20);
    const double release_ms = std::isfinite(in.gate_release_ms) ? Max(20.0, Min(2000.0, in.gate_release_ms)) : 150.0;
    const double rate = Max(1.0, Min(1e7, in.sample_rate));
    k.gate_hold = Max(1.0, std::round(release_ms * 0.25e-3 * rate));
    const double fall_frames = Max(1.0, std::round(release_ms * 0.75e-3 * rate));
    k.gate_fall = std::pow(kGateFloor, 1 / fall_frames);
    k.gate_fall_bias = kGateFloor * (1 - k.gate_fall);
    // 0.5 ms is a little under five time constants: 99.3% of the way.
    k.gate_attack = std::exp(-1 / (kGateAttackSeconds / 4.6 * rate));
    k.gate_attack_bias = 1 - k.gate_attack;
}

}  // namespace

double HighPassCornerHz(double cutoff) noexcept {
    double note = 1.20103 * cutoff + 16;
    return std::floor(std::exp(note * 0.05732506661926935) * 8.17742);
}

namespace {
// The cabinet's settings, each brought into its range (a value that is no
// number takes the default).
void CabinetStage(const CoefficientInputs& in, Coefficients& k) noexcept {
    const double choice = std::isfinite(in.cabinet) ? std::floor(in.cabinet + 0.5) : 0.0;
    k.cab_choice = Max(0.0, Min(5.0, choice));
    k.cab_mix = std::isfinite(in.cabinet_mix) ? Max(0.0, Min(100.0, in.cabinet_mix)) / 100 : 1.0;
    k.cab_level = in.cabinet_level_db == 0 || !std::isfinite(in.cabinet_level_db)
                      ? 1.0
                      : std::pow(10.0, Max(-24.0, Min(24.0, in.cabinet_level_db)) / 20);
    k.cab_normalise = 0.5 <= in.cabinet_normalize ? 1.0 : 0.0;
}
}  // namespace

Coefficients ComputeCoefficients(const CoefficientInputs& in) noexcept {
    Coefficients k;
    k.source = in;
    k.os_index = Max(0.0, Min(3.0, std::trunc(in.oversample)));
    k.high_quality = 1 <= in.quality ? 1.0 : 0.0;  // anything else, NaN included, is Standard
    // The waveshaper's rate: High at 8x shapes at 16x (one more level inside).
    const double doublings = k.os_index + (k.high_quality != 0 && k.os_index == 3 ? 1 : 0);
    k.os_rate = std::pow(2.0, doublings) * in.sample_rate;
    k.stereo_on = 0.5 <= 1 - in.stereo ? 1.0 : 0.0;
    // Beyond the slider's ten, restored states may ask for more stages; past
    // kMaxStages a preset could stall the audio thread, so that is the limit.
    k.stage_count = Min(std::trunc(in.stages), kMaxStages);
    // The 2500 Hz one-pole low-pass between the stages: 1 - b^(-2 pi 2500 / rate).
    // The base 2.71828 is deliberate, not a stand-in for e: std::exp would
    // move the coefficient in its seventh significant digit, and every
    // output with it.
    k.lp_coef = 1 - std::pow(2.71828, -15707.963267948966 / k.os_rate);
    k.lp_stage = k.stage_count - 3;
    k.drive = kPi * in.gain * 0.5;
    InputHighPass(in, k);
    k.out_gain = std::exp(in.output_db / in.db_divisor) * 0.15;
    ToneStack(in, k);
    NoiseGate(in, k);
    k.in_gain = in.input_db == 0 || !std::isfinite(in.input_db) ? 1.0 : std::pow(10.0, Max(-24.0, Min(24.0, in.input_db)) / 20);
    k.mute_gain = 1 <= in.tuner_mute ? 0.0 : 1.0;
    CabinetStage(in, k);
    return k;
}
