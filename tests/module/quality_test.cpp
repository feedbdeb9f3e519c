// Quality High through the built module: its aliasing and passband at
// 44.1 kHz, 8x, Stages 9 with a -6 dBFS sine, measured as a 65536-point
// Blackman-Harris spectrum of the steady output; its latency, reported and
// actual, against Standard's; and a saved state without the slider, which
// restores as Standard.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include "host/plugin_instance.h"
#include "support/loaded_module.h"

namespace {

using Complex = std::complex<double>;

constexpr double kPi = std::numbers::pi;
constexpr double kRate = 44100;
constexpr int kWindow = 65536;
constexpr VstInt32 kGainParam = 2, kOversampleParam = 9, kQualityParam = 10, kGateThresholdParam = 12;

struct Quality : testing_support::LoadedModule<Quality> {
    // A fresh instance at 44.1 kHz and 8x with the given quality (0 or 1)
    // and Gain, in blocks of 512; input frames from signal(frame).
    template <class Signal>
    static std::vector<double> Render(float quality, double gain, int frames, Signal signal,
                                      VstInt32* latency = nullptr) {
        auto plugin = host::PluginInstance::Create(module->Entry());
        EXPECT_NE(plugin, nullptr);
        if (!plugin) return {};
        plugin->Open();
        plugin->SetSampleRate(static_cast<float>(kRate));
        plugin->SetBlockSize(512);
        plugin->SetParameter(kGainParam, static_cast<float>((gain - 0.1) / 0.9));
        plugin->SetParameter(kOversampleParam, 1.0f);
        plugin->SetParameter(kQualityParam, quality);
        plugin->Resume();
        std::vector<double> out(static_cast<std::size_t>(frames));
        std::vector<double> left(512), right(512);
        for (int start = 0; start < frames; start += 512) {
            const int n = std::min(512, frames - start);
            for (int i = 0; i < n; ++i) left[i] = right[i] = signal(start + i);
            double* io[2] = {left.data(), right.data()};
            plugin->ProcessDoubleReplacing(io, io, n);
            for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(start + i)] = left[i];
        }
        if (latency) *latency = plugin->Effect()->initialDelay;
        return out;
    }
};

void Fft(std::vector<Complex>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const Complex step = std::polar(1.0, -2 * kPi / static_cast<double>(length));
        for (std::size_t i = 0; i < n; i += length) {
            Complex w = 1;
            for (std::size_t k = 0; k < length / 2; ++k, w *= step) {
                const Complex u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
}

// The strongest component that is no harmonic of `frequency`, in dB against
// the fundamental's peak: bins within 8 of a harmonic and below 20 Hz left
// out, the last kWindow samples under a four-term Blackman-Harris window.
double AliasingDb(const std::vector<double>& y, double frequency) {
    std::vector<Complex> a(kWindow);
    const std::size_t offset = y.size() - kWindow;
    for (int n = 0; n < kWindow; ++n) {
        const double t = 2 * kPi * n / (kWindow - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        a[static_cast<std::size_t>(n)] = y[offset + static_cast<std::size_t>(n)] * w;
    }
    Fft(a);
    const double binHz = kRate / kWindow, fundamental = frequency / binHz;
    double peak = 0, strongest = 0;
    for (int k = 0; k <= kWindow / 2; ++k) {
        const double magnitude = std::abs(a[static_cast<std::size_t>(k)]);
        const double harmonic = std::round(k / fundamental);
        if (std::fabs(k - fundamental) <= 8) peak = std::max(peak, magnitude);
        if (k * binHz < 20 || (harmonic >= 1 && std::fabs(k - harmonic * fundamental) <= 8)) continue;
        strongest = std::max(strongest, magnitude);
    }
    return 20 * std::log10(strongest / peak);
}

struct AliasingCase {
    double gain, frequency;
    double limit_db;  // High's figure must be at or below it
};

// At Gain 1.00 the waveshaper's own harmonics reach far past the 8x rate's
// Nyquist frequency (ideal filters around a waveshaper at 8x leave about
// -62 dB); High shapes at 16x there.
TEST_F(Quality, HighAliasesFarLessThanStandard) {
    const AliasingCase cases[] = {{0.5, 1031, -90}, {0.5, 3031, -90}, {0.5, 5031, -80}, {1.0, 1031, -80}};
    for (const AliasingCase& c : cases) {
        auto sine = [&](int i) { return 0.5 * std::sin(2 * kPi * c.frequency * i / kRate); };
        const int frames = kWindow + 16384;  // the high-pass and the tone stack settle first
        const double standard = AliasingDb(Render(0, c.gain, frames, sine), c.frequency);
        const double high = AliasingDb(Render(1, c.gain, frames, sine), c.frequency);
        std::printf("Gain %.2f, %.0f Hz: Standard %.1f dB, High %.1f dB\n", c.gain, c.frequency, standard, high);
        EXPECT_LE(high, c.limit_db) << "Gain " << c.gain << ", " << c.frequency << " Hz";
        EXPECT_LT(high, standard - 15) << "Gain " << c.gain << ", " << c.frequency << " Hz";
    }
}

// The waveshaper's small-signal response at `times` the rate but for its
// gain: the inter-stage low-pass, theta in radians per sub-sample.
Complex LowPass(double theta, int times = 8) {
    const double c = 1 - std::pow(2.71828, -15707.963267948966 / (times * kRate));
    return c / (1.0 - (1 - c) * std::polar(1.0, -theta));
}

// The response of Standard's three seven-tap half-band levels at 8x around
// the low-pass, at the base rate: each level delays by 2.5 samples of its
// input rate plus half of what it wraps, droops towards the top, and lets
// through some of its image, which the low-pass weighs differently.
Complex StandardLevels(int levels, double omega) {
    if (levels == 0) return LowPass(omega);
    constexpr double kTaps[7] = {-0.0228, 0, 0.275, 0.5, 0.275, 0, -0.0228};
    auto kernel = [&](double theta) {
        Complex sum = 0;
        for (int k = 0; k < 7; ++k) sum += kTaps[k] * std::polar(1.0, -k * theta);
        return sum;
    };
    auto g = [&](double theta) {
        return 1.98255352894528 * kernel(theta) * kernel(theta) * StandardLevels(levels - 1, theta);
    };
    return 0.5 * std::polar(1.0, omega / 2) * (g(omega / 2) - g(omega / 2 + kPi));
}

Complex Dft(const std::vector<double>& x, std::size_t from, double omega) {
    Complex sum = 0;
    for (std::size_t i = from; i < x.size(); ++i) sum += x[i] * std::polar(1.0, -omega * static_cast<double>(i - from));
    return sum;
}

// Small-signal impulse responses at Gain 0.10: Standard's is the
// half-bands' response around the low-pass, between the high-pass and the
// tone stack; High's has its images suppressed, so High's resampling alone
// is the ratio of the two times that response over High's low-pass's (at
// 16x, where High shapes at 8x). Up to 18 kHz it is within 0.5 dB of an ideal
// resampler's, a pure delay of the reported latency; trimmed by what each
// reports, the two responses line up to the sample.
TEST_F(Quality, HighPassbandIsFlatAndLinesUpWithStandard) {
    constexpr int kFrames = 16384, kAt = 4096;
    auto impulse = [](int i) { return i == kAt ? 1e-4 : 0.0; };
    VstInt32 standardLatency = -1, highLatency = -1;
    const std::vector<double> standard = Render(0, 0.1, kFrames, impulse, &standardLatency);
    const std::vector<double> high = Render(1, 0.1, kFrames, impulse, &highLatency);
    EXPECT_EQ(standardLatency, 5);
    EXPECT_EQ(highLatency, 16);
    const double extra = highLatency - standardLatency;
    for (double hz = 100; hz <= 18000; hz += 100) {
        const double omega = 2 * kPi * hz / kRate;
        // High's resampling against a pure delay of Standard's half-bands'
        // delay (4.375 samples) plus the difference in reported latency.
        const Complex ratio = Dft(high, kAt, omega) / Dft(standard, kAt, omega) * StandardLevels(3, omega) /
                              LowPass(omega / 16, 16) * std::polar(1.0, omega * (4.375 + extra));
        EXPECT_LE(std::fabs(20 * std::log10(std::abs(ratio))), 0.5) << hz << " Hz";
        EXPECT_LE(std::fabs(std::arg(ratio)) / omega, 0.25) << hz << " Hz: samples off the delay";
    }
    // Trimmed by their latencies, the responses correlate best unshifted.
    auto correlation = [&](int lag) {
        double sum = 0;
        for (int i = kAt; i + 64 < kFrames - 64; ++i)
            sum += standard[static_cast<std::size_t>(i + standardLatency)] *
                   high[static_cast<std::size_t>(i + highLatency + lag)];
        return sum;
    };
    for (int lag : {-3, -2, -1, 1, 2, 3}) EXPECT_GT(correlation(0), correlation(lag)) << lag;
}

// Quality switched back and forth while a soft tone plays (Gain 0.10,
// nearly clean), in small blocks: the output fades from one chain to the
// other with no step, gap or burst, so it never turns sharper or louder
// than the steady tone does; also when a switch comes back while a fade
// runs (in its warm-up, in its middle, twice in a row), and with the gate
// on (at -40 dBFS, open on the tone).
struct Switch {
    int frame;
    float quality;
};

struct Schedule {
    const char* name;
    std::vector<Switch> switches;
    float gate_threshold = 0;  // normalised; 0 is Off
};

void PrintTo(const Schedule& s, std::ostream* os) { *os << s.name; }

class QualitySwitching : public Quality, public testing::WithParamInterface<Schedule> {};

TEST_P(QualitySwitching, WhileRunningIsClean) {
    auto plugin = host::PluginInstance::Create(module->Entry());
    ASSERT_NE(plugin, nullptr);
    plugin->Open();
    plugin->SetSampleRate(static_cast<float>(kRate));
    plugin->SetBlockSize(64);
    plugin->SetParameter(kGainParam, 0.0f);
    plugin->SetParameter(kGateThresholdParam, GetParam().gate_threshold);
    plugin->Resume();
    constexpr int kFrames = 688 * 64, kBlock = 64;
    std::vector<double> out(kFrames), left(kBlock), right(kBlock);
    for (int start = 0; start < kFrames; start += kBlock) {
        for (const Switch& s : GetParam().switches)
            if (start == s.frame) plugin->SetParameter(kQualityParam, s.quality);
        for (int i = 0; i < kBlock; ++i) left[i] = right[i] = 0.3 * std::sin(2 * kPi * 220 * (start + i) / kRate);
        double* io[2] = {left.data(), right.data()};
        plugin->ProcessDoubleReplacing(io, io, kBlock);
        for (int i = 0; i < kBlock; ++i) out[static_cast<std::size_t>(start + i)] = left[i];
    }
    auto largest = [&](int from, int to, auto measure) {
        double most = 0;
        for (int n = from; n < to; ++n) most = std::max(most, measure(static_cast<std::size_t>(n)));
        return most;
    };
    auto level = [&](std::size_t n) { return std::fabs(out[n]); };
    auto corner = [&](std::size_t n) { return std::fabs(out[n] - 2 * out[n - 1] + out[n - 2]); };
    const double steadyLevel = largest(8192, 16384, level), steadyCorner = largest(8192, 16384, corner);
    EXPECT_LE(largest(16384, kFrames, level), steadyLevel * 1.05);
    EXPECT_LE(largest(16384, kFrames, corner), steadyCorner * 1.25);
}

INSTANTIATE_TEST_SUITE_P(Schedules, QualitySwitching,
                         testing::Values(Schedule{"OnceEachWay", {{16384, 1}, {28672, 0}}},
                                         Schedule{"BackInTheWarmUp", {{16384, 1}, {16384 + 64, 0}}},
                                         Schedule{"BackMidFade", {{16384, 1}, {16384 + 448, 0}}},
                                         Schedule{"BackAndForth", {{16384, 1}, {16384 + 320, 0}, {16384 + 640, 1}}},
                                         Schedule{"OnceEachWayGated", {{16384, 1}, {28672, 0}}, 57.0f / 97}),
                         [](const testing::TestParamInfo<Schedule>& p) { return p.param.name; });

// A state saved before Quality existed holds 0 in its slot: Standard. A
// High instance given such a state is Standard again, latency included.
TEST_F(Quality, AStateWithoutTheSliderRestoresAsStandard) {
    auto saved = host::PluginInstance::Create(module->Entry());
    ASSERT_NE(saved, nullptr);
    saved->Open();
    const std::vector<unsigned char> chunk = saved->GetChunk(false);
    auto plugin = host::PluginInstance::Create(module->Entry());
    ASSERT_NE(plugin, nullptr);
    plugin->Open();
    plugin->SetSampleRate(static_cast<float>(kRate));
    plugin->Resume();
    plugin->SetParameter(kQualityParam, 1.0f);
    EXPECT_EQ(plugin->Text(effGetParamDisplay, kQualityParam), "High");
    std::vector<double> left(64, 0.1), right(64, 0.1);
    double* io[2] = {left.data(), right.data()};
    plugin->ProcessDoubleReplacing(io, io, 64);
    EXPECT_EQ(plugin->Effect()->initialDelay, 16);
    EXPECT_EQ(plugin->SetChunk(chunk, false), static_cast<VstIntPtr>(chunk.size()));
    plugin->ProcessDoubleReplacing(io, io, 64);
    EXPECT_EQ(plugin->GetParameter(kQualityParam), 0.0f);
    EXPECT_EQ(plugin->Text(effGetParamDisplay, kQualityParam), "Standard");
    EXPECT_EQ(plugin->Effect()->initialDelay, 5);
}

}  // namespace
