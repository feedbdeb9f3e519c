// Coefficient derivation against the worked values and stated edges.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "effect/coefficients.h"

namespace {

// The sliders' defaults and the initialisation section's constants.
CoefficientInputs Defaults(double fs = 44100) {
    CoefficientInputs in;
    in.sample_rate = fs;
    return WithInitConstants(in);
}

void ExpectRelative(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-12 + 1e-300) << what;
}

TEST(Coefficients, WorkedValuesAtTheDefaults) {
    Coefficients k = ComputeCoefficients(Defaults());
    EXPECT_EQ(k.os_index, 3);
    EXPECT_EQ(k.os_rate, 352800);
    EXPECT_EQ(k.stereo_on, 0);
    EXPECT_EQ(k.stage_count, 9);
    EXPECT_EQ(k.lp_stage, 6);
    EXPECT_EQ(k.hp_freq, 639);
    const struct {
        double actual, expected;
        const char* name;
    } values[] = {
        {k.lp_coef, 0.043547044637196386, "lp_coef"}, {k.drive, 1.5707963267948966, "drive"},
        {k.hp_b0, 0.9467775762685738, "hp_b0"},       {k.hp_b1, -1.8935551525371477, "hp_b1"},
        {k.hp_b2, 0.9467775762685738, "hp_b2"},       {k.hp_a1, -1.889625967466213, "hp_a1"},
        {k.hp_a2, 0.8974843376080822, "hp_a2"},       {k.out_gain, 0.15, "out_gain"},
        {k.bass_pos, 0.1778279410038923, "l"},        {k.tone_b0, 0.600442511235874, "tone_b0"},
        {k.tone_b1, -1.742857692668957, "tone_b1"},   {k.tone_b2, 1.687071330939201, "tone_b2"},
        {k.tone_b3, -0.5446561495061181, "tone_b3"},  {k.tone_a1, -2.84269438083655, "tone_a1"},
        {k.tone_a2, 2.6892565512103435, "tone_a2"},   {k.tone_a3, -0.8465487361944832, "tone_a3"},
    };
    for (const auto& v : values) ExpectRelative(v.actual, v.expected, v.name);
}

TEST(Coefficients, SliderEdges) {
    CoefficientInputs in = Defaults();
    const struct {
        double CoefficientInputs::*field;
        double value;
        double Coefficients::*result;
        double expected;
    } cases[] = {
        {&CoefficientInputs::output_db, 24, &Coefficients::out_gain, 2.399999996412961},
        {&CoefficientInputs::output_db, -24, &Coefficients::out_gain, 0.009375000014011871},
        {&CoefficientInputs::stages, 7.9, &Coefficients::stage_count, 7},
        {&CoefficientInputs::stages, 7.9, &Coefficients::lp_stage, 4},
        {&CoefficientInputs::stages, 12, &Coefficients::stage_count, 12},
        {&CoefficientInputs::oversample, 2.9, &Coefficients::os_index, 2},
        {&CoefficientInputs::oversample, 7, &Coefficients::os_index, 3},
        {&CoefficientInputs::oversample, -2, &Coefficients::os_index, 0},
        {&CoefficientInputs::oversample, NAN, &Coefficients::os_index, 3},
        {&CoefficientInputs::oversample, 0, &Coefficients::os_rate, 44100},
        {&CoefficientInputs::cutoff, 0, &Coefficients::hp_freq, 20},
        {&CoefficientInputs::cutoff, 100, &Coefficients::hp_freq, 20000},
        {&CoefficientInputs::resonance_db, -16, &Coefficients::hp_d, 7.498942093324558},
        {&CoefficientInputs::resonance_db, 0, &Coefficients::hp_d, 1.1885022274370185},
        {&CoefficientInputs::resonance_db, 16, &Coefficients::hp_d, 0.18836490894898},
        {&CoefficientInputs::bass, 0, &Coefficients::bass_pos, 0},
        {&CoefficientInputs::bass, 1, &Coefficients::bass_pos, 1},
        {&CoefficientInputs::stereo, 0, &Coefficients::stereo_on, 1},
        {&CoefficientInputs::stereo, 1, &Coefficients::stereo_on, 0},
        {&CoefficientInputs::gain, 0.1, &Coefficients::drive, 3.141592653589793 * 0.1 * 0.5},
    };
    for (const auto& c : cases) {
        CoefficientInputs changed = in;
        changed.*c.field = c.value;
        Coefficients k = ComputeCoefficients(changed);
        EXPECT_NEAR(k.*c.result, c.expected, std::fabs(c.expected) * 1e-12) << c.value;
    }
}

// High at 8x shapes at 16x: its inter-stage low-pass is made for that rate,
// so it keeps its 2500 Hz corner; below 8x High shapes at Standard's rate.
TEST(Coefficients, HighAt8xShapesAtSixteenTimesTheRate) {
    const struct {
        double oversample, quality, rate;
    } cases[] = {{3, 1, 705600}, {3, 0, 352800}, {2, 1, 176400}, {1, 1, 88200}, {0, 1, 44100}};
    for (const auto& c : cases) {
        CoefficientInputs in = Defaults();
        in.oversample = c.oversample;
        in.quality = c.quality;
        const Coefficients k = ComputeCoefficients(in);
        EXPECT_EQ(k.os_rate, c.rate) << c.oversample << " " << c.quality;
        ExpectRelative(k.lp_coef, 1 - std::pow(2.71828, -15707.963267948966 / c.rate), "lp_coef");
    }
}

TEST(Coefficients, EverythingFollowsTheSampleRate) {
    Coefficients a = ComputeCoefficients(Defaults(44100));
    Coefficients b = ComputeCoefficients(Defaults(48000));
    EXPECT_EQ(b.os_rate, 384000);
    EXPECT_NE(a.lp_coef, b.lp_coef);
    EXPECT_NE(a.hp_b0, b.hp_b0);
    EXPECT_NE(a.hp_a1, b.hp_a1);
    EXPECT_NE(a.tone_b0, b.tone_b0);
    EXPECT_NE(a.tone_a3, b.tone_a3);

    // No Nyquist limit on the cutoff: the formulas apply as written.
    CoefficientInputs low = Defaults(22050);
    low.cutoff = 100;
    Coefficients k = ComputeCoefficients(low);
    EXPECT_NEAR((k.hp_freq + k.hp_freq) / 22050, 1.81, 0.01);
    EXPECT_TRUE(std::isfinite(k.hp_b0) && std::isfinite(k.hp_a2));
}

// |H(e^jw)| of a biquad or the third-order tone stack at f hertz.
double Magnitude(const double* b, const double* a, int order, double f, double fs) {
    std::complex<double> z = std::polar(1.0, -2 * 3.141592653589793 * f / fs), zn = 1.0;
    std::complex<double> num = 0, den = 0;
    for (int i = 0; i <= order; ++i, zn *= z) {
        num += b[i] * zn;
        den += (i == 0 ? 1.0 : a[i - 1]) * zn;
    }
    return std::abs(num / den);
}

TEST(Coefficients, InputHighPassCutsBelowItsCutoffAndPassesAbove) {
    CoefficientInputs in = Defaults(48000);
    in.cutoff = 50;  // 639 Hz
    for (double resonance : {-16.0, 0.0, 16.0}) {
        in.resonance_db = resonance;
        Coefficients k = ComputeCoefficients(in);
        const double b[] = {k.hp_b0, k.hp_b1, k.hp_b2}, a[] = {k.hp_a1, k.hp_a2};
        double decade_below = 20 * std::log10(Magnitude(b, a, 2, 63.9, 48000));
        double decade_above = 20 * std::log10(Magnitude(b, a, 2, 6390, 48000));
        double at_cutoff = 20 * std::log10(Magnitude(b, a, 2, 639, 48000));
        EXPECT_LT(decade_below, -30) << resonance;  // second order: about 40 dB a decade
        EXPECT_NEAR(decade_above, 0, 2.5) << resonance;
        // More resonance, a higher peak at the cutoff.
        if (resonance == 16.0) {
            EXPECT_GT(at_cutoff, 10) << at_cutoff;
        }
        if (resonance == -16.0) {
            EXPECT_LT(at_cutoff, -10) << at_cutoff;
        }
    }
}

// The analog tone stack at s = j omega.
double AnalogMagnitude(const Coefficients& k, double omega) {
    std::complex<double> s(0, omega), sn = 1.0, num = 0, den = 0;
    for (int i = 0; i <= 3; ++i, sn *= s) {
        num += k.tone_s_b[i] * sn;
        den += k.tone_s_a[i] * sn;
    }
    return std::abs(num / den);
}

TEST(Coefficients, ToneStackMatchesItsAnalogResponseThroughTheBilinearMap) {
    const double fs = 48000;
    for (double pots : {0.0, 0.3, 0.5, 1.0}) {
        CoefficientInputs in = Defaults(fs);
        in.bass = pots;
        in.middle = 1 - pots;
        in.treble = pots;
        Coefficients k = ComputeCoefficients(in);
        const double b[] = {k.tone_b0, k.tone_b1, k.tone_b2, k.tone_b3}, a[] = {k.tone_a1, k.tone_a2, k.tone_a3};
        EXPECT_LT(Magnitude(b, a, 3, 0.0, fs), 1e-9);  // no path for DC
        for (double f : {30.0, 100.0, 400.0, 1000.0, 3000.0, 10000.0, 20000.0}) {
            // The bilinear transform maps f to the analog frequency 2 fs tan(pi f / fs).
            double omega = 2 * fs * std::tan(3.141592653589793 * f / fs);
            double analog = AnalogMagnitude(k, omega);
            EXPECT_NEAR(Magnitude(b, a, 3, f, fs), analog, analog * 1e-9) << pots << " at " << f;
        }
    }
}

TEST(Coefficients, ToneStackPotsShapeTheirBands) {
    CoefficientInputs in = Defaults(48000);
    auto at = [&](double f) { return AnalogMagnitude(ComputeCoefficients(in), 2 * 3.141592653589793 * f); };
    in.middle = 0;
    double scooped = at(500);
    in.middle = 1;
    EXPECT_GT(at(500), scooped * 2);
    in.middle = 0.5;
    in.treble = 0;
    double dull = at(8000);
    in.treble = 1;
    EXPECT_GT(at(8000), dull * 1.2);
}

}  // namespace
