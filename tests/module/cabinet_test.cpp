// The cabinet stage through the built module: a built-in cabinet is the
// direct-form convolution of the chain's output with its response (at any
// host block size, at 44.1, 48 and 96 kHz, with Mix and Level as the dry
// and wet shares), Off is the chain's output to the bit whatever Mix, Level
// and Normalize say, switching and moving it while a tone plays makes no
// click, and the reported latency is the chain's alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "effect/cabinet/builtin_cabinets.h"
#include "effect/cabinet/resample.h"
#include "host/plugin_instance.h"
#include "support/guitar_phrase.h"
#include "support/loaded_module.h"

namespace {

// Host indexes.
constexpr VstInt32 kGainParam = 2, kStereoParam = 4, kBassParam = 5, kTrebleParam = 7, kOutputParam = 8,
                   kOversampleParam = 9, kQualityParam = 10, kCabinetParam = 15, kMixParam = 16, kLevelParam = 17,
                   kNormalizeParam = 18;
constexpr int kMaxBlock = 4096;

// Normalised values.
float CabinetValue(int choice) { return static_cast<float>(choice) / 5; }
float MixValue(double percent) { return static_cast<float>(percent / 100); }
float LevelValue(double db) { return static_cast<float>((db + 24) / 48); }
float OutputValue(double db) { return static_cast<float>((db + 24) / 48); }
constexpr float kStereoOn = 0.0f;

struct Setting {
    VstInt32 index;
    float value;
};
// A parameter set before the block that starts at frame.
struct Event {
    int frame;
    VstInt32 index;
    float value;
};

struct Stereo {
    std::vector<double> left, right;
};

Stereo Phrase(std::size_t frames, double rate) {
    const testing_support::GuitarPhrase<double> phrase(frames, rate);
    return {phrase.left, phrase.right};
}

// The response the stage plays at rate: the table's at its own rate, else
// resampled with its taps scaled by the rates' ratio.
std::vector<double> ResponseAt(int choice, double rate) {
    const cabinet::BuiltinCabinet& cab = *cabinet::BuiltinCabinetAt(static_cast<std::size_t>(choice - 1));
    std::vector<double> taps(cab.samples, cab.samples + cab.length);
    if (rate == cab.sample_rate) return taps;
    std::vector<double> out = cabinet::Resample(taps, cab.sample_rate, rate);
    for (double& t : out) t *= cab.sample_rate / rate;
    return out;
}

std::vector<double> Convolve(const std::vector<double>& x, const std::vector<double>& h) {
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n) {
        double sum = 0;
        const std::size_t taps = std::min(h.size(), n + 1);
        for (std::size_t k = 0; k < taps; ++k) sum += h[k] * x[n - k];
        y[n] = sum;
    }
    return y;
}

double Peak(const std::vector<double>& v) {
    double peak = 0;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    return peak;
}

double LargestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double most = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::fabs(a[i] - b[i]));
    return a.size() == b.size() ? most : HUGE_VAL;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct CabinetModule : testing_support::LoadedModule<CabinetModule> {
    // A fresh instance at rate with the settings, resumed.
    static std::unique_ptr<host::PluginInstance> Make(double rate, const std::vector<Setting>& settings) {
        auto plugin = host::PluginInstance::Create(module->Entry());
        EXPECT_NE(plugin, nullptr);
        if (!plugin) return nullptr;
        plugin->Open();
        plugin->SetSampleRate(static_cast<float>(rate));
        plugin->SetBlockSize(kMaxBlock);
        for (const Setting& s : settings) plugin->SetParameter(s.index, s.value);
        plugin->Resume();
        return plugin;
    }

    // The input in blocks whose sizes go round `blocks`, a block cut where
    // an event falls inside it; in place, in 64-bit samples.
    static Stereo Play(host::PluginInstance& plugin, const Stereo& input, const std::vector<int>& blocks,
                       const std::vector<Event>& events = {}) {
        Stereo out = input;
        std::size_t next_event = 0, block = 0;
        for (int start = 0, frames = static_cast<int>(input.left.size()); start < frames;) {
            for (; next_event < events.size() && events[next_event].frame <= start; ++next_event)
                plugin.SetParameter(events[next_event].index, events[next_event].value);
            int n = std::min(blocks[block++ % blocks.size()], frames - start);
            if (next_event < events.size()) n = std::min(n, events[next_event].frame - start);
            double* io[2] = {out.left.data() + start, out.right.data() + start};
            plugin.ProcessDoubleReplacing(io, io, n);
            start += n;
        }
        return out;
    }

    static Stereo Render(double rate, const std::vector<Setting>& settings, const Stereo& input,
                         const std::vector<int>& blocks, const std::vector<Event>& events = {}) {
        auto plugin = Make(rate, settings);
        return plugin ? Play(*plugin, input, blocks, events) : Stereo{};
    }
};

// Odd frames; none of them touches the cabinet, so the chain before the
// cabinet runs the same with it on and off.
const std::vector<Event> kChainEvents = {
    {4321, kTrebleParam, 0.3f}, {9999, kGainParam, 0.8f}, {12345, kBassParam, 0.7f}, {17001, kTrebleParam, 0.6f}};

struct ExactCase {
    const char* name;
    std::vector<int> blocks;
    int choice;
    bool stereo;
    double mix_percent, level_db;
};

// The cabinet's output against (1 - mix) * dry + mix * level * (dry * h),
// dry the render with the cabinet Off (Output -12 dB keeps it below the
// clip), within -120 dB of the expected output's peak, on both channels.
TEST_F(CabinetModule, IsTheDirectConvolutionOfTheChainAtEveryBlockSize) {
    constexpr double kRate = 48000;
    const Stereo input = Phrase(20000, kRate);
    const ExactCase cases[] = {
        {"blocks of 1", {1}, 1, false, 100, 0},
        {"blocks of 37", {37}, 2, true, 100, 0},
        {"blocks of 64, mix 50 %", {64}, 3, false, 50, 0},
        {"blocks of 4096, level +6 dB", {4096}, 4, true, 100, 6},
        {"mixed blocks, mix 50 %, level +6 dB", {1, 37, 64, 4096, 5, 511, 2, 1000, 3000}, 2, true, 50, 6},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Setting> chain = {{kOutputParam, OutputValue(-12)},
                                            {kStereoParam, c.stereo ? kStereoOn : 1.0f}};
        std::vector<Setting> with = chain;
        with.insert(with.end(), {{kCabinetParam, CabinetValue(c.choice)},
                                 {kMixParam, MixValue(c.mix_percent)},
                                 {kLevelParam, LevelValue(c.level_db)}});
        const Stereo dry = Render(kRate, chain, input, c.blocks, kChainEvents);
        const Stereo wet = Render(kRate, with, input, c.blocks, kChainEvents);
        const std::vector<double> h = ResponseAt(c.choice, kRate);
        const double mix = c.mix_percent / 100, gain = std::pow(10.0, c.level_db / 20);
        for (const auto side : {&Stereo::left, &Stereo::right}) {
            const std::vector<double>& x = dry.*side;
            std::vector<double> expected = Convolve(x, h);
            for (std::size_t n = 0; n < expected.size(); ++n) expected[n] = (1 - mix) * x[n] + mix * gain * expected[n];
            ASSERT_LT(Peak(x), 0.99);
            ASSERT_LT(Peak(expected), 0.99) << "the clip would cut the expected output";
            const double off = LargestDifference(wet.*side, expected) / Peak(expected);
            EXPECT_LE(off, 1e-6) << (side == &Stereo::left ? "left" : "right") << ": "
                                 << 20 * std::log10(std::max(off, 1e-300)) << " dB";
        }
        if (!c.stereo) {
            EXPECT_TRUE(SameBits(wet.left, wet.right)) << "mono: the left's result on both sides";
        }
    }
}

// The ceiling comes after the cabinet: at Level +24 dB the convolution,
// then the clip at 0.99 of each sample.
TEST_F(CabinetModule, ClipsAfterTheCabinet) {
    constexpr double kRate = 48000;
    const Stereo input = Phrase(12000, kRate);
    const std::vector<Setting> chain = {{kOutputParam, OutputValue(-12)}, {kStereoParam, kStereoOn}};
    std::vector<Setting> with = chain;
    with.insert(with.end(), {{kCabinetParam, CabinetValue(1)}, {kLevelParam, LevelValue(24)}});
    const Stereo dry = Render(kRate, chain, input, {64, 333});
    const Stereo wet = Render(kRate, with, input, {64, 333});
    for (const auto side : {&Stereo::left, &Stereo::right}) {
        std::vector<double> expected = Convolve(dry.*side, ResponseAt(1, kRate));
        std::size_t clipped = 0;
        for (double& y : expected) {
            y *= std::pow(10.0, 24.0 / 20);
            if (std::fabs(y) > 0.99) y = std::copysign(0.99, y), ++clipped;
        }
        EXPECT_GT(clipped, 100u);
        EXPECT_EQ(Peak(wet.*side), 0.99);
        EXPECT_LE(LargestDifference(wet.*side, expected), 1e-6);
    }
}

// The module at 44.1 kHz, then suspended and resumed at 96 kHz: the
// cabinet played at each rate is the response resampled to it.
TEST_F(CabinetModule, FollowsTheSampleRate) {
    constexpr int kChoice = 3;
    const std::vector<Setting> chain = {{kOutputParam, OutputValue(-12)}};
    std::vector<Setting> with = chain;
    with.push_back({kCabinetParam, CabinetValue(kChoice)});
    auto dry = Make(44100, chain), wet = Make(44100, with);
    ASSERT_TRUE(dry && wet);
    for (double rate : {44100.0, 96000.0}) {
        SCOPED_TRACE(rate);
        if (rate != 44100)
            for (host::PluginInstance* p : {dry.get(), wet.get()}) {
                p->Suspend();
                p->SetSampleRate(static_cast<float>(rate));
                p->Resume();
            }
        const Stereo input = Phrase(static_cast<std::size_t>(0.4 * rate), rate);
        const std::vector<double> x = Play(*dry, input, {512}).left;
        const std::vector<double> y = Play(*wet, input, {512}).left;
        const std::vector<double> expected = Convolve(x, ResponseAt(kChoice, rate));
        ASSERT_LT(Peak(expected), 0.99);
        EXPECT_LE(LargestDifference(y, expected), 1e-6 * Peak(expected));
        // Not the 48 kHz table played as it is.
        EXPECT_GT(LargestDifference(y, Convolve(x, ResponseAt(kChoice, 48000))), 1e-3 * Peak(expected));
    }
}

struct OffCase {
    const char* name;
    std::vector<Setting> settings;
    std::vector<Event> events;
};

// Off, User without an IR, and a cabinet switched off again once its fade
// is over: the output is the render without the stage, to the bit.
TEST_F(CabinetModule, OffIsTheChainToTheBitWhateverTheOtherCabinetControlsSay) {
    constexpr double kRate = 48000;
    const Stereo input = Phrase(16000, kRate);
    const std::vector<int> blocks = {64, 37, 1, 512};
    const Stereo plain = Render(kRate, {}, input, blocks);
    const OffCase cases[] = {
        {"mix, level and normalize moved", {{kMixParam, 0.3f}, {kLevelParam, 0.9f}, {kNormalizeParam, 0.0f}}, {}},
        {"moved while running",
         {},
         {{777, kMixParam, 0.0f}, {2001, kLevelParam, 0.0f}, {5003, kNormalizeParam, 0.0f}, {9001, kMixParam, 0.5f}}},
        {"User without an IR", {{kCabinetParam, CabinetValue(5)}, {kMixParam, 0.5f}}, {}},
    };
    for (const OffCase& c : cases) {
        const Stereo out = Render(kRate, c.settings, input, blocks, c.events);
        EXPECT_TRUE(SameBits(out.left, plain.left) && SameBits(out.right, plain.right)) << c.name;
    }
    // On for 0.1 s, then Off: from the fade's end (20 ms) on it is the
    // plain render again.
    const Stereo back = Render(kRate, {{kCabinetParam, CabinetValue(2)}}, input, blocks,
                               {{4801, kCabinetParam, CabinetValue(0)}});
    const std::size_t after = 4801 + 960 + 512;
    EXPECT_FALSE(SameBits(back.left, plain.left));
    EXPECT_TRUE(std::equal(back.left.begin() + after, back.left.end(), plain.left.begin() + after));
    EXPECT_TRUE(std::equal(back.right.begin() + after, back.right.end(), plain.right.begin() + after));
}

struct SwitchCase {
    const char* name;
    std::vector<Setting> settings;
    std::vector<Event> events;
};

// A soft tone (Gain 0.10, nearly clean), in blocks of 64, while the
// cabinet is switched and its Mix and Level move from frame 16384 on: no
// step between samples larger than the tone's own (times 1.25) and no
// burst above its level (times 1.1), the tone's own being the largest under
// any of the settings the case passes through, each played steadily.
TEST_F(CabinetModule, SwitchingAndMovingItWhileATonePlaysMakesNoClick) {
    constexpr double kRate = 48000;
    constexpr int kSwitch = 16384, kFrames = kSwitch + 4 * 8192;
    Stereo tone;
    for (int n = 0; n < kFrames; ++n) tone.left.push_back(0.3 * std::sin(2 * std::numbers::pi * 220 * n / kRate));
    tone.right = tone.left;
    const SwitchCase cases[] = {
        {"Off to a cabinet", {}, {{kSwitch, kCabinetParam, CabinetValue(1)}}},
        {"a cabinet to Off", {{kCabinetParam, CabinetValue(2)}}, {{kSwitch, kCabinetParam, CabinetValue(0)}}},
        {"a cabinet to another", {{kCabinetParam, CabinetValue(1)}}, {{kSwitch, kCabinetParam, CabinetValue(3)}}},
        {"back during the fade",
         {{kCabinetParam, CabinetValue(1)}},
         {{kSwitch, kCabinetParam, CabinetValue(3)}, {kSwitch + 320, kCabinetParam, CabinetValue(1)}}},
        {"onward during the fade",
         {{kCabinetParam, CabinetValue(1)}},
         {{kSwitch, kCabinetParam, CabinetValue(3)}, {kSwitch + 320, kCabinetParam, CabinetValue(4)}}},
        {"Off and on again during the fade",
         {{kCabinetParam, CabinetValue(4)}},
         {{kSwitch, kCabinetParam, CabinetValue(0)}, {kSwitch + 64, kCabinetParam, CabinetValue(4)}}},
        {"in stereo, a cabinet to another",
         {{kCabinetParam, CabinetValue(2)}, {kStereoParam, kStereoOn}},
         {{kSwitch, kCabinetParam, CabinetValue(4)}}},
        {"mix down", {{kCabinetParam, CabinetValue(2)}}, {{kSwitch, kMixParam, MixValue(20)}}},
        {"level up and down",
         {{kCabinetParam, CabinetValue(2)}},
         {{kSwitch, kLevelParam, LevelValue(6)}, {kSwitch + 8192, kLevelParam, LevelValue(-12)}}},
        {"mix and level during a switch",
         {{kCabinetParam, CabinetValue(1)}},
         {{kSwitch, kCabinetParam, CabinetValue(2)}, {kSwitch + 128, kMixParam, MixValue(60)},
          {kSwitch + 256, kLevelParam, LevelValue(-6)}}},
    };
    auto largest = [](const std::vector<double>& v, int from, int to, bool step) {
        double most = 0;
        for (int n = from; n < to; ++n) most = std::max(most, std::fabs(step ? v[n] - v[n - 1] : v[n]));
        return most;
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Setting> settings = {{kGainParam, 0.0f}};
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        const Stereo out = Render(kRate, settings, tone, {64}, c.events);
        // The tone under each setting passed through, from its start.
        double step = 0, level = 0;
        std::vector<Setting> state = settings;
        for (std::size_t e = 0; e <= c.events.size(); ++e) {
            if (e > 0) state.push_back({c.events[e - 1].index, c.events[e - 1].value});
            const Stereo steady = Render(kRate, state, tone, {64});
            for (const auto side : {&Stereo::left, &Stereo::right}) {
                step = std::max(step, largest(steady.*side, 8192, kSwitch, true));
                level = std::max(level, largest(steady.*side, 8192, kSwitch, false));
            }
        }
        for (const auto side : {&Stereo::left, &Stereo::right}) {
            EXPECT_LE(largest(out.*side, kSwitch, kFrames, true), 1.25 * step) << "the steady step " << step;
            EXPECT_LE(largest(out.*side, kSwitch, kFrames, false), 1.1 * level) << "the steady level " << level;
        }
    }
}

// With a cabinet on, at every oversampling and quality: the latency the
// chain reports, and none told to the host when the cabinet comes and goes.
TEST_F(CabinetModule, AddsNoLatency) {
    const Stereo input = Phrase(2048, 48000);
    for (int os = 0; os < 4; ++os)
        for (float quality : {0.0f, 1.0f}) {
            const std::vector<Setting> chain = {{kOversampleParam, static_cast<float>(os) / 3},
                                                {kQualityParam, quality}};
            std::vector<Setting> with = chain;
            with.push_back({kCabinetParam, CabinetValue(4)});
            auto off = Make(48000, chain), on = Make(48000, with);
            ASSERT_TRUE(off && on);
            Play(*off, input, {256});
            Play(*on, input, {256});
            const VstInt32 latency = off->Effect()->initialDelay;
            EXPECT_EQ(on->Effect()->initialDelay, latency) << os << " " << quality;
            on->ClearRequests();
            Play(*on, input, {256}, {{100, kCabinetParam, CabinetValue(0)}, {1000, kCabinetParam, CabinetValue(2)}});
            EXPECT_EQ(on->Effect()->initialDelay, latency);
            EXPECT_EQ(on->Count(audioMasterIOChanged), 0);
        }
}

}  // namespace
