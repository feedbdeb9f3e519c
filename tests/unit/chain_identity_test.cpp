// The block chain against the plain one, sample by sample and bit by bit, on
// every instruction set this processor has: outputs and every memory of both
// channels, across settings, signals, block sizes and changes while running.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "effect/coefficients.h"
#include "effect/fast_chain.h"
#include "effect/sample_chain.h"

namespace {

using fast_chain::Isa;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Setting {
    const char* name;
    double oversample, stages, stereo;  // slider values
    // Overrides of the derived set, applied when not NaN.
    double os_index = kNaN, stage_count = kNaN, lp_stage = kNaN;
    double quality = 0;  // slider value: 0 Standard, 1 High
};

// The noise gate as its two sliders set it; Off by default.
struct Gate {
    const char* name;
    double threshold_db = -97, release_ms = 150;
};
const Gate kGates[] = {{"gate off"}, {"gate -30 dB, 20 ms", -30, 20}, {"gate -12 dB, 45 ms", -12, 45}};

Coefficients Make(const Setting& s, double gain = 1, double output_db = 0, const Gate& gate = kGates[0]) {
    CoefficientInputs in;
    in.gate_threshold_db = gate.threshold_db;
    in.gate_release_ms = gate.release_ms;
    in.oversample = s.oversample;
    in.quality = s.quality;
    in.stages = s.stages;
    in.stereo = s.stereo;
    in.gain = gain;
    in.output_db = output_db;
    in.cutoff = 30;
    in.resonance_db = 6;
    Coefficients k = ComputeCoefficients(WithInitConstants(in));
    if (!std::isnan(s.os_index)) k.os_index = s.os_index;
    if (!std::isnan(s.stage_count)) {
        k.stage_count = s.stage_count;
        k.lp_stage = s.stage_count - 3;
    }
    if (!std::isnan(s.lp_stage)) k.lp_stage = s.lp_stage;
    return k;
}

// Every setting the sliders reach, and sets they never give but the chain
// must still follow: stage counts outside 5..10, a low-pass at no stage, at
// a stage within the tolerance, before the first, and odd oversampling indices.
const std::vector<Setting>& Settings() {
    static const std::vector<Setting> all = [] {
        std::vector<Setting> v;
        const char* os_names[2][4] = {{"off", "2x", "4x", "8x"}, {"High off", "High 2x", "High 4x", "High 8x"}};
        for (int quality = 0; quality < 2; ++quality)
            for (int os = 0; os < 4; ++os)
                for (double stages : {5.0, 9.0, 10.0})
                    for (double stereo : {0.0, 1.0})
                        v.push_back({os_names[quality][os], static_cast<double>(os), stages, stereo, kNaN, kNaN, kNaN,
                                     static_cast<double>(quality)});
        v.push_back({"0 stages", 3, 0, 0});
        v.push_back({"1 stage", 2, 1, 0});
        v.push_back({"3 stages, low-pass at stage 0", 1, 3, 0});
        v.push_back({"4 stages", 3, 4, 1});
        v.push_back({"16 stages", 3, 16, 0});
        v.push_back({"40 stages", 1, 9, 0, kNaN, 40});
        v.push_back({"low-pass at no stage", 3, 9, 0, kNaN, kNaN, 2.5});
        v.push_back({"low-pass within tolerance", 3, 9, 0, kNaN, kNaN, 3.000004});
        v.push_back({"low-pass just below 0", 2, 9, 0, kNaN, kNaN, -0.000004});
        v.push_back({"low-pass past the last stage", 3, 9, 0, kNaN, kNaN, 9});
        v.push_back({"low-pass NaN", 1, 9, 0, kNaN, kNaN, kNaN});
        v.push_back({"os index 1.000004", 0, 9, 0, 1.000004});
        v.push_back({"os index 7", 0, 9, 0, 7});
        v.push_back({"os index -2", 0, 9, 0, -2});
        v.push_back({"stage count -inf", 3, 9, 0, kNaN, -kInf});
        v.push_back({"High, 0 stages", 3, 0, 0, kNaN, kNaN, kNaN, 1});
        v.push_back({"High, low-pass at no stage", 2, 9, 0, kNaN, kNaN, 2.5, 1});
        v.push_back({"High, 16 stages", 3, 16, 1, kNaN, kNaN, kNaN, 1});
        v.push_back({"High, os index 7", 0, 9, 0, 7, kNaN, kNaN, 1});
        return v;
    }();
    return all;
}

// A guitar-like phrase: decaying partials with a pick transient, and a
// second channel that differs; amplitude up to about 1.5.
std::vector<double> Phrase(int frames, double seed) {
    std::vector<double> v(frames);
    std::uint32_t noise = 12345u + static_cast<std::uint32_t>(seed * 1000);
    for (int i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        double t = i / 44100.0;
        double note = 82.41 * seed;
        double env = std::exp(-3 * std::fmod(t, 0.5)) * 1.2;
        double x = 0;
        for (int h = 1; h <= 6; ++h) x += std::sin(2 * 3.141592653589793 * note * h * t) / h;
        v[i] = env * x * 0.6 + (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.05;
    }
    return v;
}

// The phrase with pauses, as a player leaves them: 700 frames of it, then
// 600 of hiss at about -60 dBFS, over and over; the gate opens and closes.
std::vector<double> WithPauses(std::vector<double> v) {
    std::uint32_t noise = 777u;
    for (std::size_t i = 0; i < v.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        if (i % 1300 >= 700) v[i] = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.002;
    }
    return v;
}

// Values that stop the chain or run it away, dropped into a signal.
void Spike(std::vector<double>& v) {
    const double specials[] = {kNaN, kInf, -kInf, 1e300, -1e308, 4.9e-324, -0.0, 1e154, 1e10};
    int at = 97;
    for (double value : specials) {
        if (at >= static_cast<int>(v.size())) break;
        v[at] = value;
        at += 211;
    }
}

bool SameBits(double a, double b) {
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

bool SameState(const ChannelState& a, const ChannelState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Both chains over the same run; returns a description of the first
// difference, or an empty string. Each has its output level, which starts
// at the first set's level.
struct Twin {
    ChannelState plain_l, plain_r, fast_l, fast_r;
    OutputLevel plain_level, fast_level;
    bool started = false;

    std::string Run(const Coefficients& k, std::vector<double> left, std::vector<double> right, int block) {
        if (!started) {
            plain_level.Snap(k.out_gain);
            fast_level.Snap(k.out_gain);
            started = true;
        }
        std::vector<double> pl = left, pr = right;
        for (std::size_t i = 0; i < pl.size(); ++i) process_frame(k, plain_level.Next(), plain_l, plain_r, pl[i], pr[i]);
        for (std::size_t start = 0; start < left.size(); start += static_cast<std::size_t>(block)) {
            int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), left.size() - start));
            fast_chain::process_block(k, fast_level, fast_l, fast_r, left.data() + start, right.data() + start, n);
        }
        for (std::size_t i = 0; i < pl.size(); ++i) {
            if (!SameBits(pl[i], left[i]) || !SameBits(pr[i], right[i]))
                return "frame " + std::to_string(i) + ": plain " + std::to_string(pl[i]) + " " +
                       std::to_string(pr[i]) + ", fast " + std::to_string(left[i]) + " " + std::to_string(right[i]);
        }
        if (!SameState(plain_l, fast_l)) return "left state differs";
        if (!SameState(plain_r, fast_r)) return "right state differs";
        if (!SameBits(plain_level.Current(), fast_level.Current())) return "output levels differ";
        return "";
    }
    // What adopting a new set while running does to both: the memories go on
    // and the level glides over `glide` frames.
    void Adopt(const Coefficients& k, int glide) {
        plain_level.GlideTo(k.out_gain, glide);
        fast_level.GlideTo(k.out_gain, glide);
    }
};

std::vector<Isa> Available() {
    std::vector<Isa> v;
    for (Isa isa : {Isa::kSse2, Isa::kAvx2, Isa::kAvx512})
        if (fast_chain::IsaAvailable(isa)) v.push_back(isa);
    return v;
}

struct ChainIdentity : ::testing::TestWithParam<Isa> {
    void SetUp() override {
        saved = fast_chain::SelectedIsa();
        fast_chain::SelectIsa(GetParam());
        ASSERT_EQ(fast_chain::SelectedIsa(), GetParam());
    }
    void TearDown() override { fast_chain::SelectIsa(saved); }
    Isa saved = Isa::kSse2;
};

TEST_P(ChainIdentity, EverySettingAndBlockSize) {
    const std::vector<double> left = Phrase(1500, 1.0), right = Phrase(1500, 1.5);
    const std::vector<double> pausedLeft = WithPauses(Phrase(3000, 1.0)), pausedRight = WithPauses(Phrase(3000, 1.5));
    for (const Gate& gate : kGates) {
        const bool gated = gate.threshold_db > -97;
        for (const Setting& setting : Settings()) {
            for (int block : {1, 3, 16, 31, 32, 33, 100, 512}) {
                Twin twin;
                std::string diff = twin.Run(Make(setting, 0.8, 0, gate), gated ? pausedLeft : left,
                                            gated ? pausedRight : right, block);
                EXPECT_EQ(diff, "") << setting.name << ", stereo slider " << setting.stereo << ", block " << block
                                    << ", " << gate.name;
            }
        }
    }
}

TEST_P(ChainIdentity, NonFiniteAndHugeInputsRunAwayAndRecoverAlike) {
    std::vector<double> left = Phrase(2400, 1.0), right = Phrase(2400, 2.0);
    Spike(left);
    right[500] = 1e308;  // the right channel runs away on its own
    right[501] = -1e308;
    for (const Gate& gate : {kGates[0], kGates[1]}) {
        for (const Setting& setting : Settings()) {
            for (int block : {1, 7, 32, 64, 1000}) {
                Twin twin;
                std::string diff = twin.Run(Make(setting, 1.0, 24, gate), left, right, block);
                EXPECT_EQ(diff, "") << setting.name << ", stereo slider " << setting.stereo << ", block " << block
                                    << ", " << gate.name;
            }
        }
    }
}

// Output gains that overflow the clip's input: inf and 0 * inf.
TEST_P(ChainIdentity, RunawayOutputGain) {
    Setting eight{"8x", 3, 9, 0};
    Coefficients k = Make(eight);
    for (double gain : {kInf, -kInf, kNaN, 1e308}) {
        k.out_gain = gain;
        std::vector<double> left = Phrase(300, 1.0), right(300, 0.0);
        Twin twin;
        EXPECT_EQ(twin.Run(k, left, right, 64), "") << gain;
    }
}

// Sets adopted between blocks, as the runtime does: every memory goes on,
// also when the oversampling or stereo setting switches, and the output
// level glides, over glides longer and shorter than a span, a new one
// starting from the middle of the last, and to and from non-finite levels.
// The gate switches on, off and on again and changes its threshold and
// release mid-way; its memories go on through all of it.
TEST_P(ChainIdentity, SettingsChangedWhileRunning) {
    const Setting sequence[] = {{"8x", 3, 9, 1},
                                {"2x", 1, 9, 0},
                                {"off", 0, 5, 0},
                                {"4x", 2, 10, 1},
                                {"8x", 3, 16, 0},
                                {"0 st", 3, 0, 1},
                                {"8x", 3, 9, 0},
                                {"2x", 1, 1, 1},
                                {"High 8x", 3, 9, 1, kNaN, kNaN, kNaN, 1},
                                {"High 2x", 1, 9, 0, kNaN, kNaN, kNaN, 1},
                                {"High 4x", 2, 10, 1, kNaN, kNaN, kNaN, 1},
                                {"8x", 3, 9, 0}};
    const double output_db[] = {0, -6, 12, 12, 300, 3, -24, 24, 6, 0, -6, 3};  // 300 dB: an infinite gain
    const Gate gates[] = {kGates[0], kGates[1], kGates[1], kGates[2], kGates[0], kGates[1],
                          {"gate -40 dB, 2000 ms", -40, 2000}, kGates[2], kGates[1], kGates[0], kGates[2], kGates[1]};
    const std::vector<double> left = WithPauses(Phrase(6000, 1.0)), right = WithPauses(Phrase(6000, 1.25));
    for (int block : {5, 32, 77, 300}) {
        for (int glide : {1, 100, 441}) {
            Twin twin;
            std::size_t at = 0;
            int segment = 0;
            for (const Setting& s : sequence) {
                std::size_t length = 150 + static_cast<std::size_t>(segment) * 61;
                std::vector<double> l(left.begin() + static_cast<long>(at),
                                      left.begin() + static_cast<long>(at + length));
                std::vector<double> r(right.begin() + static_cast<long>(at),
                                      right.begin() + static_cast<long>(at + length));
                at += length;
                Coefficients k = Make(s, 0.1 + 0.1 * (segment + 1), output_db[segment], gates[segment]);
                k.out_gain = output_db[segment] > 100 ? kInf : k.out_gain;
                twin.Adopt(k, glide);
                ++segment;
                std::string diff = twin.Run(k, l, r, block);
                ASSERT_EQ(diff, "") << "segment " << segment << " (" << s.name << ", " << gates[segment - 1].name
                                    << "), block " << block << ", glide " << glide;
            }
        }
    }
}

// A glide applies from + (to - from) (k / n) at its frame k of n, lands on
// the new level exactly, and a level change during a glide starts the next
// one from the level reached.
TEST(OutputLevel, GlidesLinearlyAndLandsExactly) {
    OutputLevel level;
    level.Snap(0.5);
    EXPECT_EQ(level.Next(), 0.5);
    level.GlideTo(1.5, 4);
    EXPECT_EQ(level.Next(), 0.75);
    EXPECT_EQ(level.Next(), 1.0);
    level.GlideTo(0.0, 2);  // from 1.0
    EXPECT_EQ(level.FramesLeft(), 2);
    EXPECT_EQ(level.Next(), 0.5);
    EXPECT_EQ(level.Next(), 0.0);
    EXPECT_FALSE(level.Gliding());
    EXPECT_EQ(level.Next(), 0.0);
    level.GlideTo(kInf, 10);  // no line to infinity: taken at once
    EXPECT_FALSE(level.Gliding());
    EXPECT_EQ(level.Next(), kInf);
    EXPECT_EQ(OutputLevel::GlideFrames(48000), 480);
    EXPECT_EQ(OutputLevel::GlideFrames(0), 1);
    EXPECT_EQ(OutputLevel::GlideFrames(kNaN), 1);
    EXPECT_EQ(OutputLevel::GlideFrames(1e300), 1 << 16);
}

INSTANTIATE_TEST_SUITE_P(Available, ChainIdentity, ::testing::ValuesIn(Available()),
                         [](const ::testing::TestParamInfo<Isa>& param) {
                             return std::string(fast_chain::IsaName(param.param));
                         });

TEST(ChainIsa, TheWidestAvailableIsTheDefaultAndMissingOnesAreRefused) {
    std::vector<Isa> available = Available();
    ASSERT_FALSE(available.empty());
    EXPECT_EQ(available.front(), Isa::kSse2);
    Isa widest = available.back();
    EXPECT_EQ(fast_chain::SelectedIsa(), widest);
    fast_chain::SelectIsa(Isa::kAvx512);
    EXPECT_EQ(fast_chain::SelectedIsa(), widest);  // unavailable sets are ignored; others are taken
    fast_chain::SelectIsa(widest);
}

}  // namespace
