// The impulse-response resampler, measured: sines through the passband at
// their level and phase with every image and alias 100 dB down, sines above
// the output's Nyquist gone, an impulse kept at its instant, the output's
// length, the rates it refuses, and the same bytes on every build.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "effect/cabinet/resample.h"

namespace {

using cabinet::Resample;

constexpr double kPi = std::numbers::pi;

struct RatePair {
    double from, to;
};

// Whole-number ratios both ways, the extremes, a ratio whose positions do
// not repeat soon and rates that are not whole numbers (their positions
// worked out for each output).
constexpr RatePair kPairs[] = {
    {44100, 48000},  {48000, 44100},  {48000, 96000}, {96000, 48000}, {384000, 44100},   {384000, 48000},
    {22050, 192000}, {192000, 22050}, {8000, 768000}, {768000, 8000}, {44100, 44101},    {48000.5, 44100},
    {44100.5, 88201}, {88201, 44100.5},
};

std::string Name(const RatePair& pair) {
    char text[64];
    std::snprintf(text, sizeof text, "%g -> %g", pair.from, pair.to);
    return text;
}

double Lower(const RatePair& pair) { return pair.from < pair.to ? pair.from : pair.to; }

std::vector<double> Sine(double frequency, double phase, double rate, std::size_t n) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = std::sin(2 * kPi * frequency * static_cast<double>(i) / rate + phase);
    return x;
}

// 4000 periods of the lower rate to measure over, 400 more for the kernel's
// reach at either end (80 of them each side).
struct Take {
    std::size_t input, first, last;  // input length; output samples measured
};
Take TakeFor(const RatePair& pair) {
    const double lower = Lower(pair);
    return {static_cast<std::size_t>(4400 * pair.from / lower), static_cast<std::size_t>(200 * pair.to / lower),
            static_cast<std::size_t>(4200 * pair.to / lower)};
}

// The least-squares fit of a sin(w j) + b cos(w j) to y[first, last): a
// sine sin(w j + phase) has a = cos(phase), b = sin(phase).
struct Fit {
    double a = 0, b = 0, residual_peak = 0;
};
Fit FitSine(const std::vector<double>& y, double omega, std::size_t first, std::size_t last) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (std::size_t j = first; j < last; ++j) {
        const double s = std::sin(omega * static_cast<double>(j)), c = std::cos(omega * static_cast<double>(j));
        ss += s * s, sc += s * c, cc += c * c, ys += y[j] * s, yc += y[j] * c;
    }
    Fit fit;
    const double det = ss * cc - sc * sc;
    fit.a = (ys * cc - yc * sc) / det;
    fit.b = (yc * ss - ys * sc) / det;
    for (std::size_t j = first; j < last; ++j) {
        const double model = fit.a * std::sin(omega * static_cast<double>(j)) + fit.b * std::cos(omega * static_cast<double>(j));
        fit.residual_peak = std::max(fit.residual_peak, std::abs(y[j] - model));
    }
    return fit;
}

double Decibels(double ratio) { return 20 * std::log10(ratio); }

TEST(Resample, SinesThroughThePassbandKeepLevelAndPhaseWithImagesAndAliases100DbDown) {
    for (const RatePair& pair : kPairs) {
        SCOPED_TRACE(Name(pair));
        const double lower = Lower(pair), edge = lower >= 44100 ? 20000 : 0.45 * lower;
        const Take take = TakeFor(pair);
        double worst_db = 0, worst_rest = 0;
        for (double fraction : {0.001, 0.05, 0.25, 0.5, 0.75, 0.95, 1.0}) {
            const double frequency = fraction * edge, phase = 0.3;
            SCOPED_TRACE(frequency);
            const std::vector<double> y = Resample(Sine(frequency, phase, pair.from, take.input), pair.from, pair.to);
            const Fit fit = FitSine(y, 2 * kPi * frequency / pair.to, take.first, take.last);
            const double level = Decibels(std::hypot(fit.a, fit.b));
            EXPECT_LT(std::abs(level), 0.1);
            // No delay: the output's sine starts where the input's does.
            EXPECT_NEAR(std::atan2(fit.b, fit.a), phase, 1e-4);
            // Everything else in the output, images and aliases, 100 dB down.
            EXPECT_LT(Decibels(fit.residual_peak), -100);
            worst_db = std::max(worst_db, std::abs(level));
            worst_rest = std::max(worst_rest, fit.residual_peak);
        }
        std::printf("%-18s passband within %.2e dB, rest at %.1f dB\n", Name(pair).c_str(), worst_db,
                    Decibels(worst_rest));
    }
}

TEST(Resample, SinesAboveTheOutputsNyquistComeOut100DbDown) {
    for (const RatePair& pair : kPairs) {
        if (pair.to > pair.from) continue;
        SCOPED_TRACE(Name(pair));
        const Take take = TakeFor(pair);
        double worst = 0;
        // From the lower rate's Nyquist to just under the input's.
        for (double frequency : {0.501 * pair.to, 0.55 * pair.to, 0.75 * pair.to, 0.49 * pair.from}) {
            if (frequency >= 0.49 * pair.from && frequency != 0.49 * pair.from) continue;
            SCOPED_TRACE(frequency);
            const std::vector<double> y = Resample(Sine(frequency, 0.3, pair.from, take.input), pair.from, pair.to);
            double peak = 0;
            for (std::size_t j = take.first; j < take.last; ++j) peak = std::max(peak, std::abs(y[j]));
            EXPECT_LT(Decibels(peak), -100);
            worst = std::max(worst, peak);
        }
        std::printf("%-18s above the output's Nyquist at %.1f dB\n", Name(pair).c_str(), Decibels(worst));
    }
}

// An impulse at input sample m, where output sample j sits at the same
// instant, comes out centred on j, symmetric, with the passband's gain (to /
// from, the kernel's sum at the output's spacing) and no phase; one at
// sample 0 comes out as the same kernel's half from output sample 0.
TEST(Resample, AnImpulseStaysAtItsInstantWithThePassbandsGain) {
    for (const RatePair& pair : kPairs) {
        SCOPED_TRACE(Name(pair));
        const double lower = Lower(pair), edge = lower >= 44100 ? 20000 : 0.45 * lower;
        // Instants where input and output samples meet: m from / to apart.
        std::size_t m = 1, j = 0;
        for (; m < 20000; ++m) {
            const double at = static_cast<double>(m) * pair.to / pair.from;
            if (at == std::floor(at) && at > 200 * pair.to / lower) {
                j = static_cast<std::size_t>(at);
                break;
            }
        }
        std::vector<double> centred_in(2 * m + 1), onset_in(m);
        centred_in[m] = 1, onset_in[0] = 1;
        const std::vector<double> centred = Resample(centred_in, pair.from, pair.to);
        const std::vector<double> onset = Resample(onset_in, pair.from, pair.to);
        if (j == 0) {
            // No instant in common soon (44.1 -> 44.101 kHz): only the onset.
            ASSERT_FALSE(onset.empty());
        } else {
            for (std::size_t k = 1; k < j; ++k) {
                EXPECT_NEAR(centred[j + k], centred[j - k], 1e-15) << k;
                ASSERT_LT(std::abs(centred[j + k]), std::abs(centred[j])) << k;
            }
            for (double fraction : {0.0, 0.1, 0.5, 0.9, 1.0}) {
                double re = 0, im = 0;
                const double omega = 2 * kPi * fraction * edge / pair.to;
                for (std::size_t k = 0; k < centred.size(); ++k) {
                    const double t = static_cast<double>(k) - static_cast<double>(j);
                    re += centred[k] * std::cos(omega * t), im -= centred[k] * std::sin(omega * t);
                }
                EXPECT_LT(std::abs(Decibels(std::hypot(re, im) * pair.from / pair.to)), 0.1) << fraction;
                EXPECT_LT(std::abs(std::atan2(im, re)), 1e-9) << fraction;
            }
            // The same kernel, to the rounding of a position worked out
            // for each output.
            for (std::size_t k = 0; k < onset.size() && j + k < centred.size(); ++k)
                EXPECT_NEAR(onset[k], centred[j + k], 1e-14) << k;
        }
        for (std::size_t k = 1; k < onset.size(); ++k) ASSERT_LT(std::abs(onset[k]), onset[0]) << k;
    }
}

TEST(Resample, OutputLengthIsTheInputsAtTheNewRateRounded) {
    for (const RatePair& pair : kPairs) {
        for (std::size_t n : {0, 1, 2, 3, 147, 1000, 12345}) {
            const long double expected = std::round(static_cast<long double>(n) * pair.to / pair.from);
            EXPECT_EQ(Resample(std::vector<double>(n, 0.5), pair.from, pair.to).size(),
                      static_cast<std::size_t>(expected))
                << Name(pair) << ", " << n << " samples";
        }
    }
}

TEST(Resample, EqualRatesPassTheInputBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> in = {0.0, -0.0, 1e-310, -0.7, 3.5, inf, std::numeric_limits<double>::quiet_NaN(), 1e300};
    for (double rate : {8000.0, 44100.0, 96000.0, 768000.0}) {
        const std::vector<double> out = Resample(in, rate, rate);
        ASSERT_EQ(out.size(), in.size());
        EXPECT_EQ(std::memcmp(out.data(), in.data(), in.size() * sizeof(double)), 0) << rate;
    }
}

TEST(Resample, RatesOutsideTheRangeGiveNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const RatePair refused[] = {{7999, 48000}, {48000, 768001}, {0, 48000},    {-48000, 48000},
                                {nan, 48000},  {48000, nan},    {inf, 48000},  {48000, 1000},
                                {1000, 1000}};
    const std::vector<double> in(100, 1.0);
    for (const RatePair& pair : refused) EXPECT_TRUE(Resample(in, pair.from, pair.to).empty()) << Name(pair);
}

TEST(Resample, OwnSineAndBesselMatchTheLibrary) {
    // sin(pi x) on the range the series covers, where pi x rounds the least.
    double worst_sine = 0;
    for (int i = -5000; i <= 5000; ++i) {
        const double x = i / 10000.0 + 1.234e-6, expected = std::sin(kPi * x);
        worst_sine = std::max(worst_sine, std::abs(cabinet::SinPi(x) - expected) / std::abs(expected));
    }
    // Beyond it, through the period and mirror steps, against long double.
    const long double pi_l = 3.141592653589793238462643383279502884L;
    for (int i = -20000; i <= 20000; ++i) {
        const double x = i / 97.0 + 1e-3;
        const long double expected = std::sin(pi_l * static_cast<long double>(x));
        if (std::abs(expected) < 1e-2L) continue;  // long double's pi x rounds too much there
        worst_sine = std::max(worst_sine, static_cast<double>(std::abs(cabinet::SinPi(x) - expected) / std::abs(expected)));
    }
    EXPECT_LT(worst_sine, 1e-14);
    EXPECT_EQ(cabinet::SinPi(3.0), 0.0);
    EXPECT_EQ(cabinet::SinPi(-2.5), -1.0);
    EXPECT_TRUE(std::isnan(cabinet::SinPi(std::numeric_limits<double>::infinity())));

    double worst_bessel = 0;
    for (int i = 0; i <= 3000; ++i) {
        const double x = i / 100.0, expected = std::cyl_bessel_i(0.0, x);
        worst_bessel = std::max(worst_bessel, std::abs(cabinet::BesselI0(x) - expected) / expected);
    }
    EXPECT_LT(worst_bessel, 1e-14);
    std::printf("sin(pi x) within %.2e, I0 within %.2e of the library\n", worst_sine, worst_bessel);
}

// The same doubles on every build: the bytes of two resampled noises (a
// whole-number ratio and not), hashed, against the value Linux x86-64 gives.
TEST(Resample, SameBytesOnEveryBuild) {
    std::vector<double> noise(4410);
    std::uint32_t state = 12345;
    for (double& v : noise) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<double>(static_cast<std::int32_t>(state)) / 2147483648.0;
    }
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the bytes
    for (const RatePair pair : {RatePair{44100, 48000}, RatePair{48000.5, 44100}}) {
        const std::vector<double> out = Resample(noise, pair.from, pair.to);
        for (double v : out) {
            unsigned char bytes[sizeof v];
            std::memcpy(bytes, &v, sizeof v);
            for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
        }
    }
    std::printf("resampled noise hashes to %016" PRIx64 "\n", hash);
    EXPECT_EQ(hash, 0xf5ab776731ae1795ull);
}

}  // namespace
