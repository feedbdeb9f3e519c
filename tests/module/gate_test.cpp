// The noise gate, the input trim and the tuner's mute through the built
// module, on the High Gain factory preset at 8x and 48 kHz. The DI is
// plucked notes with pauses; a pickup's hum (a 60 Hz harmonic series) and
// hiss (pink noise), together about -60 dBFS, run under all of it. In the
// pauses the gate takes the output below -90 dBFS within its release time,
// each note's first 5 ms keep their level, and a tone hovering about the
// threshold does not chatter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "host/plugin_instance.h"
#include "presets/preset_library.h"
#include "support/loaded_module.h"

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 512;
// Host indexes of the rig's controls.
constexpr VstInt32 kOversampleParam = 9, kInputParam = 11, kThresholdParam = 12, kReleaseParam = 13,
                   kMuteParam = 14;

// Normalised values: Gate Threshold -97 (Off) .. 0, Gate Release 20 .. 2000
// ms, Input -24 .. +24 dB.
float ThresholdValue(double db) { return static_cast<float>((db + 97) / 97); }
float ReleaseValue(double ms) { return static_cast<float>((ms - 20) / 1980); }
float InputValue(double db) { return static_cast<float>((db + 24) / 48); }

double Db(double rms) { return 20 * std::log10(std::max(rms, 1e-30)); }

double Rms(const std::vector<double>& v, std::size_t from, std::size_t to) {
    double sum = 0;
    to = std::min(to, v.size());
    for (std::size_t i = from; i < to; ++i) sum += v[i] * v[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Uniform values in [-1, 1) from a fixed seed.
struct Noise {
    std::uint64_t state;
    double Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<double>((state * 0x2545F4914F6CDD1DULL) >> 11) / 4503599627370496.0 - 1.0;
    }
};

// The hum and hiss a pickup picks up: 60 Hz and its harmonics falling off
// as 1/k, and pink noise (three one-pole sections); each scaled to its RMS.
std::vector<double> HumAndHiss(std::size_t frames, double hum_db, double hiss_db) {
    std::vector<double> hum(frames), hiss(frames);
    Noise noise{0x9e3779b97f4a7c15ULL};
    double b0 = 0, b1 = 0, b2 = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        for (int k = 1; k <= 8; ++k) hum[i] += std::sin(2 * std::numbers::pi * 60 * k * t + 0.7 * k) / k;
        const double white = noise.Next();
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        hiss[i] = b0 + b1 + b2 + white * 0.1848;
    }
    const double humScale = std::pow(10.0, hum_db / 20) / Rms(hum, 0, frames);
    const double hissScale = std::pow(10.0, hiss_db / 20) / Rms(hiss, 0, frames);
    std::vector<double> v(frames);
    for (std::size_t i = 0; i < frames; ++i) v[i] = hum[i] * humScale + hiss[i] * hissScale;
    return v;
}

// A plucked string added into mix: a noise burst one period long circling
// a delay loop of the string's period through a two-point average, losing
// level each pass; at the end of `length` the player damps it (the loop
// then falls 60 dB in 50 ms).
void Pluck(std::vector<double>& mix, double frequency, double start, double length, Noise& noise) {
    const auto period = static_cast<std::size_t>(std::lround(kRate / frequency));
    const auto begin = static_cast<std::size_t>(start * kRate), release = begin + static_cast<std::size_t>(length * kRate);
    auto loss = [&](double seconds) { return std::pow(10.0, -3.0 * static_cast<double>(period) / (seconds * kRate)); };
    std::vector<double> line(period);
    double smooth = 0;
    for (double& v : line) v = smooth = 0.5 * noise.Next() + 0.5 * smooth;
    double gain = loss(3.0), previous = 0;
    for (std::size_t n = begin, k = 0; n < mix.size() && n < release + static_cast<std::size_t>(0.2 * kRate); ++n, ++k) {
        if (n == release) gain = loss(0.05);
        const double y = line[k % period];
        line[k % period] = gain * 0.5 * (y + previous);
        previous = y;
        mix[n] += y;
    }
}

// Notes of 0.6 s, damped, each followed by a 1 s pause; peaks at -6 dBFS
// over the hum and hiss.
struct Di {
    std::vector<double> signal, notes;  // the DI, and its notes alone
    std::vector<std::size_t> onsets, damps;  // frames
};

Di NotesWithPauses() {
    constexpr double kNote = 0.6, kPause = 1.0, kLead = 0.5;
    const double frequencies[] = {82.41, 146.83, 110.0, 196.0};
    Di di;
    const auto frames = static_cast<std::size_t>((kLead + 4 * (kNote + kPause)) * kRate);
    std::vector<double> notes(frames, 0.0);
    Noise noise{42};
    for (int n = 0; n < 4; ++n) {
        const double start = kLead + n * (kNote + kPause);
        Pluck(notes, frequencies[n], start, kNote, noise);
        di.onsets.push_back(static_cast<std::size_t>(start * kRate));
        di.damps.push_back(static_cast<std::size_t>((start + kNote) * kRate));
    }
    double peak = 0;
    for (double v : notes) peak = std::max(peak, std::fabs(v));
    di.signal = HumAndHiss(frames, -62, -64);
    for (std::size_t i = 0; i < frames; ++i) {
        notes[i] *= std::pow(10.0, -6.0 / 20) / peak;
        di.signal[i] += notes[i];
    }
    di.notes = std::move(notes);
    return di;
}

struct Rig {
    double threshold_db = -97, release_ms = 150, input_db = 0;
};

struct GateModule : testing_support::LoadedModule<GateModule> {
    // The input through a fresh instance on High Gain at 8x, in blocks of
    // 512, both channels fed the same; the left output, moved earlier by the
    // reported latency (kept in `latency`). `before` runs before each block
    // with its number.
    template <class Before>
    static std::vector<double> Render(const Rig& rig, const std::vector<double>& input, Before before) {
        auto plugin = host::PluginInstance::Create(module->Entry());
        EXPECT_NE(plugin, nullptr);
        if (!plugin) return {};
        const presets::Program* high_gain = nullptr;
        for (const presets::Program& p : presets::Factory())
            if (p.name == "High Gain") high_gain = &p;
        EXPECT_NE(high_gain, nullptr);
        if (!high_gain) return {};
        plugin->Open();
        plugin->SetSampleRate(static_cast<float>(kRate));
        plugin->SetBlockSize(kBlock);
        plugin->SetChunk({high_gain->state.begin(), high_gain->state.end()}, true);
        plugin->SetParameter(kOversampleParam, 1.0f);
        plugin->SetParameter(kThresholdParam, ThresholdValue(rig.threshold_db));
        plugin->SetParameter(kReleaseParam, ReleaseValue(rig.release_ms));
        plugin->SetParameter(kInputParam, InputValue(rig.input_db));
        plugin->Resume();
        std::vector<double> out;
        std::vector<double> left(kBlock), right(kBlock);
        for (std::size_t start = 0, block = 0; start < input.size(); start += kBlock, ++block) {
            before(*plugin, static_cast<int>(block));
            const std::size_t n = std::min<std::size_t>(kBlock, input.size() - start);
            for (std::size_t i = 0; i < n; ++i) left[i] = right[i] = input[start + i];
            double* io[2] = {left.data(), right.data()};
            plugin->ProcessDoubleReplacing(io, io, static_cast<VstInt32>(n));
            out.insert(out.end(), left.begin(), left.begin() + static_cast<long>(n));
            latency = static_cast<std::size_t>(plugin->Effect()->initialDelay);
        }
        out.erase(out.begin(), out.begin() + static_cast<long>(latency));
        return out;
    }
    static std::vector<double> Render(const Rig& rig, const std::vector<double>& input) {
        return Render(rig, input, [](host::PluginInstance&, int) {});
    }
    static inline std::size_t latency = 0;
};

struct PauseCase {
    double threshold_db, release_ms;
};

// A pause is measured from the moment the damped string's last peak at the
// gate's closing level (6 dB under the threshold) has passed, plus the release time and 3 ms for the tone stack's ringing,
// up to 2 ms before the next note.
TEST_F(GateModule, SilencesThePausesWithinTheReleaseAndKeepsEachOnset) {
    const Di di = NotesWithPauses();
    const std::vector<double> open = Render({}, di.signal);
    const PauseCase cases[] = {{-50, 50}, {-50, 150}, {-50, 500}, {-40, 80}};
    for (const PauseCase& c : cases) {
        const std::vector<double> gated = Render({c.threshold_db, c.release_ms}, di.signal);
        const double closing = std::pow(10.0, (c.threshold_db - 6) / 20);
        for (std::size_t n = 0; n < di.onsets.size(); ++n) {
            const std::size_t onset = di.onsets[n], five = onset + static_cast<std::size_t>(0.005 * kRate);
            const double kept = Db(Rms(gated, onset, five)) - Db(Rms(open, onset, five));
            EXPECT_LE(std::fabs(kept), 1.0) << "note " << n << ", " << c.threshold_db << " dB, " << c.release_ms
                                            << " ms";
            std::size_t last = di.damps[n];
            const std::size_t next = n + 1 < di.onsets.size() ? di.onsets[n + 1] : di.signal.size();
            for (std::size_t i = onset; i < next; ++i)
                if (std::fabs(di.notes[i]) >= closing) last = std::max(last, i);
            const std::size_t from = last + static_cast<std::size_t>((c.release_ms + 3) * 1e-3 * kRate);
            const std::size_t to = next - static_cast<std::size_t>(0.002 * kRate);
            ASSERT_LT(from + 480, to) << "the pause is too short for the case";
            double loudest = 0;
            for (std::size_t w = from; w + 48 <= to; w += 48) loudest = std::max(loudest, Rms(gated, w, w + 48));
            const double ungated = Db(Rms(open, from, to));
            std::printf("%.0f dB, %.0f ms, pause %zu: ungated %.1f dBFS, gated at most %.1f dBFS (1 ms RMS), onset %+.2f dB\n",
                        c.threshold_db, c.release_ms, n, ungated, Db(loudest), kept);
            EXPECT_GT(ungated, -60.0) << "the drive lifts the hum and hiss";
            EXPECT_LT(Db(loudest), -90.0) << "pause " << n << ", " << c.threshold_db << " dB, " << c.release_ms << " ms";
        }
    }
}

struct HoverCase {
    double wobble_db, wobble_hz, release_ms;
};

// A 5 kHz tone (above the preset's input high-pass, so the detector sees it
// nearly as it is) with the hiss, its level wobbling slowly about the
// threshold. The gate's state is read from the output against the ungated
// one in 1 ms windows: open within 3 dB of it, closed 40 dB or more below.
// Each opening must come at least a release time after the one before.
TEST_F(GateModule, AToneHoveringAtTheThresholdOpensAndClosesAtMostOncePerRelease) {
    constexpr double kThresholdDb = -40;
    const std::size_t frames = static_cast<std::size_t>(6 * kRate);
    const HoverCase cases[] = {{3, 0.5, 20}, {3, 2, 150}, {8, 1, 20}, {8, 4, 150}, {12, 3, 50}};
    for (const HoverCase& c : cases) {
        std::vector<double> input = HumAndHiss(frames, -70, -66);
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double db = kThresholdDb + c.wobble_db * std::sin(2 * std::numbers::pi * c.wobble_hz * t);
            input[i] += std::pow(10.0, db / 20) * std::sin(2 * std::numbers::pi * 5000 * t);
        }
        const std::vector<double> open = Render({}, input), gated = Render({kThresholdDb, c.release_ms}, input);
        std::vector<double> openings;
        bool is_open = false;
        for (std::size_t w = 0; w + 48 <= gated.size(); w += 48) {
            const double ratio = Db(Rms(gated, w, w + 48)) - Db(Rms(open, w, w + 48));
            if (!is_open && ratio > -3) openings.push_back(static_cast<double>(w) / kRate), is_open = true;
            if (is_open && ratio < -40) is_open = false;
        }
        std::printf("wobble %.0f dB at %.1f Hz, release %.0f ms: %zu openings\n", c.wobble_db, c.wobble_hz,
                    c.release_ms, openings.size());
        EXPECT_GE(openings.size(), 1u);
        for (std::size_t k = 1; k < openings.size(); ++k)
            EXPECT_GE(openings[k] - openings[k - 1], c.release_ms * 1e-3)
                << "wobble " << c.wobble_db << " dB at " << c.wobble_hz << " Hz, release " << c.release_ms
                << " ms: openings at " << openings[k - 1] << " and " << openings[k] << " s";
    }
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The gate switched on through a second of silence and off again leaves
// no trace: the phrase after is the default render to the bit, while the
// render gated throughout differs.
TEST_F(GateModule, SwitchedOffAgainLeavesNoTrace) {
    const Di di = NotesWithPauses();
    std::vector<double> input(static_cast<std::size_t>(kRate), 0.0);
    input.insert(input.end(), di.signal.begin(), di.signal.end());
    const std::vector<double> plain = Render({}, input);
    const std::vector<double> back = Render({-50, 150}, input, [](host::PluginInstance& plugin, int block) {
        if (block == 90) plugin.SetParameter(kThresholdParam, ThresholdValue(-97));
    });
    EXPECT_TRUE(SameBits(plain, back));
    EXPECT_FALSE(SameBits(plain, Render({-50, 150}, input)));
}

// The tuner's mute, on at one block and off at a later one: the output
// glides to exact silence (+0) over 5 ms, stays there, and glides back,
// never stepping by more than the unmuted output does.
TEST_F(GateModule, MuteGlidesToExactSilenceAndBack) {
    const Di di = NotesWithPauses();
    constexpr int kOn = 100, kOff = 200;
    const std::vector<double> plain = Render({}, di.signal);
    const std::vector<double> muted = Render({}, di.signal, [](host::PluginInstance& plugin, int block) {
        if (block == kOn || block == kOff) plugin.SetParameter(kMuteParam, block == kOn ? 1.0f : 0.0f);
    });
    ASSERT_EQ(plain.size(), muted.size());
    const std::size_t on = kOn * kBlock - latency, off = kOff * kBlock - latency;
    const auto glide = static_cast<std::size_t>(0.005 * kRate);
    for (std::size_t i = 0; i < on; ++i) ASSERT_EQ(muted[i], plain[i]) << i;
    for (std::size_t i = on + glide; i < off; ++i) {
        ASSERT_EQ(muted[i], 0.0) << i;
        ASSERT_FALSE(std::signbit(muted[i])) << i;
    }
    for (std::size_t i = off + glide; i < muted.size(); ++i) ASSERT_EQ(muted[i], plain[i]) << i;
    double plain_step = 0, muted_step = 0;
    for (std::size_t edge : {on, off})
        for (std::size_t i = edge; i <= edge + glide; ++i) {
            plain_step = std::max(plain_step, std::fabs(plain[i] - plain[i - 1]));
            muted_step = std::max(muted_step, std::fabs(muted[i] - muted[i - 1]));
            EXPECT_LE(std::fabs(muted[i]), std::fabs(plain[i])) << i;
        }
    EXPECT_LE(muted_step, plain_step);
}

}  // namespace
