// Cabinet Normalize on the player's own IRs, in process (the IR handed to
// the stage as the editor hands it): every factory preset's render of the
// DI phrases at 48 kHz through a built-in cabinet given as a user IR at a
// tenth and three times its level, at 44.1 and 96 kHz, as a stereo pair and
// cut to its first millisecond, and responses of a wholly other colour
// (flat to the top, one resonance), each played as loud as the built-in
// cabinet itself (EBU R 128, within 1 LU on each phrase's mean over the
// presets). With Normalize Off a unit impulse is no change.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "effect/cabinet/builtin_cabinets.h"
#include "effect/cabinet/resample.h"
#include "effect/zandrel_effect.h"
#include "host/voicing/di_phrases.h"
#include "host/voicing/loudness.h"
#include "presets/preset_library.h"
#include "support/test_effects.h"

namespace {

constexpr double kRate = 48000;
constexpr int kBlock = 512;
constexpr VstInt32 kStereoParam = 4, kCabinetParam = 15, kNormalizeParam = 18;

std::mutex instance_mutex;  // an instance is found as the last one made

std::vector<double> Builtin(int index) {
    const cabinet::BuiltinCabinet& cab = *cabinet::BuiltinCabinetAt(static_cast<std::size_t>(index));
    return {cab.samples, cab.samples + cab.length};
}

std::vector<double> Scaled(std::vector<double> taps, double gain) {
    for (double& t : taps) t *= gain;
    return taps;
}

// A response at rate with the sound it has at 48 kHz.
std::vector<double> At(std::vector<double> taps, double rate) {
    if (rate == kRate) return taps;
    std::vector<double> out = cabinet::Resample(taps, kRate, rate);
    for (double& t : out) t *= kRate / rate;
    return out;
}

std::shared_ptr<const cabinet::UserImpulse> Impulse(const std::vector<double>& left, double gain, double rate,
                                                    const std::vector<double>& right = {}) {
    auto ir = std::make_shared<cabinet::UserImpulse>();
    ir->name = "test.wav";
    ir->sample_rate = rate;
    for (double t : left) ir->left.push_back(static_cast<float>(t * gain));
    for (double t : right) ir->right.push_back(static_cast<float>(t * gain));
    return ir;
}

// 2 ms of decaying noise with a first difference on it: flat to the top and
// rising, where a cabinet falls away above a few kilohertz.
std::vector<double> Bright() {
    std::vector<double> h(96);
    unsigned seed = 11;
    double before = 0;
    for (std::size_t n = 0; n < h.size(); ++n) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        const double x = noise * std::exp(-static_cast<double>(n) / 24);
        h[n] = x - 0.5 * before;
        before = x;
    }
    return h;
}

// A resonance at f decaying by e in `seconds`, four of them long.
std::vector<double> Resonance(double f, double seconds) {
    std::vector<double> h(static_cast<std::size_t>(4 * seconds * kRate));
    for (std::size_t n = 0; n < h.size(); ++n)
        h[n] = std::exp(-static_cast<double>(n) / (seconds * kRate)) * std::sin(2 * std::numbers::pi * f * static_cast<double>(n) / kRate + 0.3);
    return h;
}

struct Play {
    int choice = 0;  // 0 Off, 1..4 a built-in cabinet, 5 User
    std::shared_ptr<const cabinet::UserImpulse> ir;
    bool normalise = true, stereo = false;
};

// The preset's render of the input, both channels fed it, in place, with
// the latency trimmed; the left output.
template <class Sample>
std::vector<Sample> Render(const presets::State& state, const std::vector<Sample>& input, const Play& play) {
    std::unique_lock<std::mutex> lock(instance_mutex);
    testing_support::Instance<TZandrelEffect> instance;
    lock.unlock();
    if (!instance.plugin) return {};
    instance->Open();
    instance->SetSampleRate(static_cast<float>(kRate));
    instance->SetBlockSize(kBlock);
    instance->SetChunk({state.begin(), state.end()}, true);
    instance->SetParameter(kCabinetParam, static_cast<float>(play.choice) / 5);
    instance->SetParameter(kNormalizeParam, play.normalise ? 1.0f : 0.0f);
    if (play.stereo) instance->SetParameter(kStereoParam, 0.0f);
    instance.effect->cabinet_stage.SetUserImpulse(play.ir);
    instance->Resume();
    const auto latency = static_cast<std::size_t>(instance->Effect()->initialDelay);
    std::vector<Sample> out, left(kBlock), right(kBlock);
    for (std::size_t done = 0; done < input.size() + latency; done += kBlock) {
        for (std::size_t i = 0; i < kBlock; ++i)
            left[i] = right[i] = done + i < input.size() ? input[done + i] : Sample(0);
        Sample* io[2] = {left.data(), right.data()};
        if constexpr (sizeof(Sample) == sizeof(float)) instance->ProcessReplacing(io, io, kBlock);
        else instance->ProcessDoubleReplacing(io, io, kBlock);
        out.insert(out.end(), left.begin(), left.end());
    }
    out.erase(out.begin(), out.begin() + static_cast<long>(latency));
    out.resize(input.size());
    instance->Suspend();
    return out;
}

struct Case {
    const char* name;
    Play play;
    double within_lu = 1;  // of the built-in cabinet, on each phrase's mean over the presets
};

TEST(CabinetNormalize, BringsEveryUserIrToTheBuiltInCabinetsLoudness) {
    const std::vector<double> combo = Builtin(1), closed = Builtin(2), small = Builtin(3), open = Builtin(0);
    const Case cases[] = {
        {"2x12 Combo (built in)", {2, nullptr}},
        {"2x12 Combo x 0.1", {5, Impulse(combo, 0.1, kRate)}},
        {"2x12 Combo x 3", {5, Impulse(combo, 3, kRate)}},
        {"4x12 Closed at 44.1 kHz", {5, Impulse(At(closed, 44100), 1, 44100)}},
        {"Small Combo at 96 kHz x 0.1", {5, Impulse(At(small, 96000), 0.1, 96000)}},
        {"stereo, 1x12 and 4x12, in Stereo x 3", {5, Impulse(open, 3, kRate, closed), true, true}},
        // In mono only the left channel plays, levelled as itself.
        {"stereo, the right 20 dB down, in mono", {5, Impulse(combo, 1, kRate, Scaled(combo, 0.1))}},
        {"Small Combo's first 1 ms", {5, Impulse(std::vector<double>(small.begin(), small.begin() + 48), 1, kRate)}},
        // Wholly other responses: flat to the top, one resonance.
        {"a short bright IR", {5, Impulse(Bright(), 1, kRate)}},
        {"a 3 kHz resonance", {5, Impulse(Resonance(3000, 0.001), 1, kRate)}},
    };
    const std::vector<voicing::Phrase> phrases = voicing::Phrases(kRate);
    const std::vector<presets::Program>& programs = presets::Factory();
    const std::size_t per_case = programs.size() * phrases.size(), jobs = std::size(cases) * per_case;
    std::vector<double> lufs(jobs);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (std::size_t job; (job = next++) < jobs;) {
            const std::size_t c = job / per_case, p = job % per_case / phrases.size(), k = job % phrases.size();
            voicing::Loudness l;
            const std::vector<float> out = Render(programs[p].state, phrases[k].samples, cases[c].play);
            if (out.empty() || !voicing::Measure(out, kRate, l)) failed = true;
            lufs[job] = l.lufs;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    ASSERT_FALSE(failed) << "a render or a measurement failed";

    // [case][phrase]: the presets' mean.
    std::printf("| IR |");
    for (const voicing::Phrase& p : phrases) std::printf(" %s (LUFS) |", p.name.c_str());
    std::printf(" widest on one preset (LU) |\n");
    std::vector<std::vector<double>> mean(std::size(cases), std::vector<double>(phrases.size(), 0.0));
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        double widest = 0;
        for (std::size_t job = 0; job < per_case; ++job) {
            mean[c][job % phrases.size()] += lufs[c * per_case + job] / static_cast<double>(programs.size());
            widest = std::max(widest, std::fabs(lufs[c * per_case + job] - lufs[job]));
        }
        std::printf("| %s |", cases[c].name);
        for (double m : mean[c]) std::printf(" %.2f |", m);
        std::printf(" %.2f |\n", widest);
    }
    for (std::size_t c = 1; c < std::size(cases); ++c)
        for (std::size_t k = 0; k < phrases.size(); ++k)
            EXPECT_LE(std::fabs(mean[c][k] - mean[0][k]), cases[c].within_lu) << cases[c].name << ", " << phrases[k].name;
}

// Normalize Off: a unit impulse at the session's rate passes the chain's
// output as it is (to 1e-12), loud presets' clip included.
TEST(CabinetNormalize, OffLetsAUnitImpulseThroughUnchanged) {
    const std::vector<float> phrase = voicing::Phrases(kRate)[1].samples;
    const std::vector<double> input(phrase.begin(), phrase.end());
    for (const char* name : {"Clean", "High Gain"}) {
        SCOPED_TRACE(name);
        const presets::Program* program = nullptr;
        for (const presets::Program& p : presets::Factory())
            if (p.name == name) program = &p;
        ASSERT_NE(program, nullptr);
        const std::vector<double> off = Render(program->state, input, Play{});
        const std::vector<double> unit = Render(program->state, input, Play{5, Impulse({1.0}, 1, kRate), false});
        ASSERT_EQ(off.size(), unit.size());
        double most = 0, peak = 0;
        for (std::size_t i = 0; i < off.size(); ++i)
            most = std::max(most, std::fabs(off[i] - unit[i])), peak = std::max(peak, std::fabs(off[i]));
        EXPECT_GT(peak, 0.01);
        EXPECT_LE(most, 1e-12);
    }
}

}  // namespace
