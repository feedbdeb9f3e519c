// The half-band oversampling levels against their design: the seven-tap
// kernel h = (-0.0228, 0, 0.275, 0.5, 0.275, 0, -0.0228) with inputs scaled
// by 1.98255352894528. Expected responses come from h alone; the levels run
// around an identity inner processing, at 2x and nested as 4x and 8x.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "effect/sample_chain.h"
#include "effect/zandrel_effect.h"
#include "support/test_effects.h"

namespace {

using Complex = std::complex<double>;

constexpr double kPi = std::numbers::pi;
constexpr double kTaps[7] = {-0.0228, 0, 0.275, 0.5, 0.275, 0, -0.0228};
constexpr double kScale = 1.98255352894528;

// The kernel as a filter at the level's inner rate, theta in radians per
// sub-sample: H(theta) = sum of h[k] e^(-j k theta).
Complex Kernel(double theta) {
    Complex sum = 0;
    for (int k = 0; k < 7; ++k) sum += kTaps[k] * std::polar(1.0, -k * theta);
    return sum;
}

// A level around an inner processing whose response is inner(theta). The
// inner processing sees the zero-stuffed input filtered by kScale h (P
// phases on even, Q phases on odd sub-samples); output m is sub-sample
// 2m + 1 of that filtered by h again. Halving the rate folds the image at
// theta + pi onto theta:
//   Level(w) = 1/2 e^(j w/2) (G(w/2) - G(w/2 + pi)),  G = kScale H^2 inner.
template <class Inner>
Complex Level(double omega, Inner inner) {
    auto g = [&](double theta) { return kScale * Kernel(theta) * Kernel(theta) * inner(theta); };
    return 0.5 * std::polar(1.0, omega / 2) * (g(omega / 2) - g(omega / 2 + kPi));
}

// The design's response of 1, 2 or 3 nested levels at the base rate.
Complex Design(int levels, double omega) {
    if (levels == 0) return 1.0;
    return Level(omega, [&](double theta) { return Design(levels - 1, theta); });
}

// The design's delay in base-rate samples at low frequencies: a level
// delays by 2.5 samples of its input rate (two 7-tap filters, centred 6
// sub-samples in, minus the one sub-sample the output is taken after),
// plus half of what it wraps.
double DesignDelay(int levels) { return levels == 0 ? 0.0 : 2.5 + DesignDelay(levels - 1) / 2; }

// One base-rate sample through 1, 2 or 3 levels nested as the sample chain
// nests them (c wraps b wraps a), around inner.
template <class Inner>
double Through(ChannelState& s, int levels, double x, Inner inner) {
    auto a = [&](double v) { return RunHalfband(s.level_a, v, inner); };
    auto b = [&](double v) { return RunHalfband(s.level_b, v, a); };
    if (levels == 1) return a(x);
    if (levels == 2) return b(x);
    return RunHalfband(s.level_c, x, b);
}

constexpr int kLength = 1024;  // frames measured, after kWarmup
constexpr int kWarmup = 64;    // longer than any arrangement's memory
// Frequencies on whole DFT bins of kLength: fs / 200 up to 0.45 fs.
constexpr int kBins[] = {5, 20, 51, 102, 205, 307, 410, 461};

double Omega(int bin) { return 2 * kPi * bin / kLength; }

Complex Dft(const std::vector<double>& x, int bin) {
    const int n = static_cast<int>(x.size());
    Complex sum = 0;
    for (int i = 0; i < n; ++i) sum += x[i] * std::polar(1.0, -2 * kPi * bin * i / n);
    return sum;
}

std::vector<double> Sine(int bin) {
    std::vector<double> x(kWarmup + kLength);
    for (int i = 0; i < kWarmup + kLength; ++i) x[i] = 0.5 * std::cos(Omega(bin) * (i - kWarmup) + 0.3);
    return x;
}

std::vector<double> Tail(const std::vector<double>& x, int length) {
    return std::vector<double>(x.end() - length, x.end());
}

double Db(double gain) { return 20 * std::log10(gain); }

// The response of the levels around an identity, measured with a sine on
// bin: the output's component over the input's.
Complex Measured(int levels, int bin) {
    ChannelState s;
    auto identity = [](double v) { return v; };
    const std::vector<double> in = Sine(bin);
    std::vector<double> out;
    for (double x : in) out.push_back(Through(s, levels, x, identity));
    return Dft(Tail(out, kLength), bin) / Dft(Tail(in, kLength), bin);
}

TEST(HalfbandDesign, LevelsAroundAnIdentityGiveTheKernelsResponse) {
    for (int levels : {1, 2, 3}) {
        for (int bin : kBins) {
            SCOPED_TRACE(testing::Message() << (1 << levels) << "x, " << bin << "/" << kLength << " fs");
            const Complex measured = Measured(levels, bin), design = Design(levels, Omega(bin));
            EXPECT_NEAR(Db(std::abs(measured)), Db(std::abs(design)), 1e-6);
            EXPECT_NEAR(std::arg(measured / design), 0.0, 1e-8);  // the phase, free of wrapping
        }
    }
}

// Through the low band the levels delay by what the design implies, and
// the plug-in reports that delay rounded up to whole samples.
TEST(HalfbandDesign, DelayIsTheDesignsAndTheReportedLatencyCoversIt) {
    testing_support::Instance<TZandrelEffect> instance;
    ASSERT_TRUE(instance.plugin);
    instance->Open();
    instance->SetSampleRate(48000.0f);
    instance->Resume();
    for (int levels : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << (1 << levels) << "x");
        const double delay = DesignDelay(levels);
        for (int bin : kBins) {
            if (bin > kLength / 10) continue;  // up to fs / 10
            EXPECT_NEAR(-std::arg(Measured(levels, bin)) / Omega(bin), delay, 1e-4) << bin;
        }
        instance->SetParameter(9, static_cast<float>(levels) / 3);  // Oversample: off, 2x, 4x, 8x
        double frame[2][1] = {{0}, {0}};
        double* io[2] = {frame[0], frame[1]};
        instance->ProcessDoubleReplacing(io, io, 1);
        EXPECT_EQ(instance->Effect()->initialDelay, static_cast<VstInt32>(std::ceil(delay)));
    }
}

// The interpolated 2x stream: a sine at f, and its image at fs - f no
// stronger than the kernel's stopband at that frequency allows.
TEST(HalfbandDesign, InterpolatedStreamHoldsTheSignalAndRejectsTheImage) {
    for (int bin : kBins) {
        SCOPED_TRACE(testing::Message() << bin << "/" << kLength << " fs");
        HalfbandLevel level;
        std::vector<double> stream;
        auto record = [&](double v) {
            stream.push_back(v);
            return v;
        };
        const std::vector<double> in = Sine(bin);
        for (double x : in) RunHalfband(level, x, record);
        const std::vector<double> sub = Tail(stream, 2 * kLength);
        // Over 2 kLength sub-samples, f sits on the same bin and fs - f on
        // kLength - bin; a cosine's amplitude ratio is |W| / (2 |X|).
        const double input = 2 * std::abs(Dft(Tail(in, kLength), bin));
        const double signal = std::abs(Dft(sub, bin)) / input;
        const double image = std::abs(Dft(sub, kLength - bin)) / input;
        const double theta = Omega(bin) / 2;
        EXPECT_NEAR(Db(signal), Db(kScale / 2 * std::abs(Kernel(theta))), 1e-6);
        EXPECT_LE(Db(image), Db(kScale / 2 * std::abs(Kernel(kPi - theta))) + 0.01);
    }
}

}  // namespace
