// The preamp driven through the record: latency, memories, mono and stereo,
// the clip, runaway protection, oversampling delay and the saved state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "effect/zandrel_effect.h"
#include "support/test_effects.h"

namespace {

using namespace testing_support;

struct Preamp : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(instance.plugin);
        instance->Open();
        instance->SetSampleRate(44100.0f);
        instance->SetBlockSize(512);
        instance->Resume();
    }
    // Processes left and right in place; returns both outputs.
    std::pair<std::vector<double>, std::vector<double>> Run(std::vector<double> left, std::vector<double> right) {
        double* io[2] = {left.data(), right.data()};
        instance->ProcessDoubleReplacing(io, io, static_cast<VstInt32>(left.size()));
        return {left, right};
    }
    void Set(VstInt32 index, float normalized) { instance->SetParameter(index, normalized); }
    TZandrelEffect& effect() { return *instance.effect; }

    Instance<TZandrelEffect> instance;
};

std::vector<double> Sine(int frames, double freq, double amp, double fs = 44100) {
    std::vector<double> v(frames);
    for (int i = 0; i < frames; ++i) v[i] = amp * std::sin(2 * 3.141592653589793 * freq * i / fs);
    return v;
}

TEST_F(Preamp, ReportsLatencyForEachOversamplingSetting) {
    Run({0}, {0});
    EXPECT_EQ(instance->Effect()->initialDelay, 5);
    const struct {
        float normalized;
        VstInt32 latency;
    } steps[] = {{0.0f, 0}, {1.0f / 3, 3}, {2.0f / 3, 4}, {1.0f, 5}};
    for (const auto& s : steps) {
        Set(9, s.normalized);
        Run({0}, {0});
        EXPECT_EQ(instance->Effect()->initialDelay, s.latency) << s.normalized;
    }
    // The same setting again leaves the latency variable alone.
    effect().latency_samples = 42;
    effect().update_coefficients();
    EXPECT_EQ(effect().latency_samples.load(), 42);
}

// A parameter change goes on from the memories the chain has; only a signal
// that starts over (resume) clears the high-pass and tone stack.
TEST_F(Preamp, SliderChangesKeepTheMemoriesAndResumeClearsHighPassAndTone) {
    Set(4, 0.0f);  // stereo
    Set(12, 37.0f / 97);  // the gate at -60 dBFS
    Run(Sine(64, 440, 0.5), Sine(64, 220, 0.5));
    ChannelState before[2] = {effect().Channel(0), effect().Channel(1)};
    for (int c : {0, 1}) {
        EXPECT_NE(before[c].hp_y1, 0) << c;
        EXPECT_NE(before[c].tone_y1, 0) << c;
        EXPECT_EQ(before[c].gate_open, 1) << c;
    }
    for (VstInt32 index : {0, 1, 2, 5, 8, 11, 13, 12, 14}) {
        Set(index, 0.25f);
        Run({}, {});  // the next call adopts the new set before any sample
        for (int c : {0, 1})
            EXPECT_EQ(std::memcmp(&before[c], &effect().Channel(c), sizeof(ChannelState)), 0) << index << " " << c;
    }
    instance->Suspend();
    instance->Resume();
    Run({}, {});
    for (int c : {0, 1}) {
        EXPECT_EQ(effect().Channel(c).hp_x1, 0) << c;
        EXPECT_EQ(effect().Channel(c).hp_y2, 0) << c;
        EXPECT_EQ(effect().Channel(c).tone_x3, 0) << c;
        EXPECT_EQ(effect().Channel(c).tone_y1, 0) << c;
        EXPECT_EQ(effect().Channel(c).gate_open, 0) << c;
        EXPECT_EQ(effect().Channel(c).gate_gain, kGateFloor) << c;
        EXPECT_EQ(effect().Channel(c).lp_state, before[c].lp_state) << c;
        EXPECT_EQ(effect().Channel(c).level_c.in1, before[c].level_c.in1) << c;
    }
}

// A level change while running glides from the old level to the new one;
// one made before the signal starts (after resume) is taken at once.
TEST_F(Preamp, OutputLevelGlidesWhileRunningAndStartsAtOnce) {
    Set(8, 0.75f);  // +12 dB before any audio: no glide
    Run({0}, {0});
    EXPECT_FALSE(effect().Level().Gliding());
    EXPECT_EQ(effect().Level().Current(), effect().ActiveCoefficients().out_gain);
    const double loud = effect().Level().Current();
    Set(8, 0.5f);
    Run(std::vector<double>(100, 0.0), std::vector<double>(100, 0.0));
    EXPECT_TRUE(effect().Level().Gliding());
    EXPECT_EQ(effect().Level().FramesLeft(), OutputLevel::GlideFrames(44100) - 100);
    EXPECT_LT(effect().Level().Current(), loud);
    EXPECT_GT(effect().Level().Current(), effect().ActiveCoefficients().out_gain);
    Run(std::vector<double>(1000, 0.0), std::vector<double>(1000, 0.0));
    EXPECT_EQ(effect().Level().Current(), effect().ActiveCoefficients().out_gain);
    Set(8, 1.0f);
    instance->Suspend();
    instance->Resume();
    Run({0}, {0});
    EXPECT_FALSE(effect().Level().Gliding());
    EXPECT_EQ(effect().Level().Current(), effect().ActiveCoefficients().out_gain);
}

// The trim acts before everything, the taps included; the mute after the
// chain, so the input tap (the tuner's) still has the signal while the
// output is silent. A trim set before the signal starts is taken at once,
// one changed while it runs glides.
TEST_F(Preamp, TheInputTapSeesTheTrimmedInputAlsoWhileMuted) {
    Set(11, 18.0f / 48);  // Input -6 dB
    Set(14, 1.0f);        // Tuner Mute
    std::vector<double> in(2048, 0.5);
    auto out = Run(in, in);
    const double trim = std::pow(10.0, -6.0 / 20);
    EXPECT_EQ(effect().ActiveCoefficients().in_gain, trim);
    std::vector<float> tapped(in.size()), right(in.size());
    std::uint64_t from = 0;
    ASSERT_EQ(effect().input_tap.Read(from, tapped.data(), right.data(), in.size()), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(tapped[i], static_cast<float>(0.5 * trim)) << i;
        ASSERT_EQ(out.first[i], 0.0) << i;
    }
    Set(11, 0.5f);  // 0 dB while running: a glide up
    Run(std::vector<double>(100, 0.5), std::vector<double>(100, 0.5));
    EXPECT_TRUE(effect().InputLevel().Gliding());
    EXPECT_GT(effect().InputLevel().Current(), trim);
    EXPECT_LT(effect().InputLevel().Current(), 1.0);
}

TEST_F(Preamp, MonoIgnoresTheRightInputAndStereoKeepsChannelsApart) {
    auto mono1 = Run(Sine(256, 330, 0.3), Sine(256, 1000, 0.9));
    EXPECT_EQ(mono1.first, mono1.second);

    Instance<TZandrelEffect> other;
    other->Open();
    other->SetSampleRate(44100.0f);
    other->Resume();
    std::vector<double> l = Sine(256, 330, 0.3), r(256, 0.0);
    double* io[2] = {l.data(), r.data()};
    other->ProcessDoubleReplacing(io, io, 256);
    EXPECT_EQ(l, mono1.first);  // the right input made no difference

    Set(4, 0.0f);
    auto stereo = Run(Sine(256, 330, 0.3), std::vector<double>(256, 0.0));
    EXPECT_NE(stereo.first, stereo.second);
    for (double v : stereo.second) EXPECT_LT(std::fabs(v), 1e-6);
}

TEST_F(Preamp, SilenceFromResetShowsOnlyTheDenormalGuard) {
    auto out = Run({0, 0, 0}, {0, 0, 0});
    const Coefficients& k = effect().ActiveCoefficients();
    EXPECT_EQ(out.first[0], 1e-10 * k.tone_b0 * k.out_gain);
    EXPECT_LT(std::fabs(out.first[0]), 1e-11);
}

TEST_F(Preamp, OutputStaysWithinTheClipAndRecoversFromRunaways) {
    Set(1, 1.0f);  // +16 dB resonance
    Set(2, 1.0f);  // full gain
    std::vector<double> burst = Sine(512, 600, 8.0);
    burst[10] = NAN;
    burst[11] = INFINITY;
    burst[12] = 1e300;
    burst.resize(4096, 0.0);
    auto out = Run(burst, burst);
    for (double v : out.first) {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_LE(std::fabs(v), 0.99);
    }
    // Silence after the burst decays back to silence instead of latching.
    for (std::size_t i = out.first.size() - 512; i < out.first.size(); ++i) EXPECT_LT(std::fabs(out.first[i]), 1e-3) << i;

    // A lone non-finite input counts as silence.
    Instance<TZandrelEffect> quiet;
    quiet->Open();
    quiet->Resume();
    std::vector<double> x = {NAN, INFINITY, -INFINITY, 0};
    double* io[2] = {x.data(), x.data()};
    quiet->ProcessDoubleReplacing(io, io, 4);
    for (double v : x) EXPECT_LT(std::fabs(v), 1e-9);
}

TEST(Oversampling, HalfbandLevelsHaveUnityDcGainAndTheReportedDelay) {
    auto identity = [](double v) { return v; };
    auto delayOf = [](auto&& run) {
        // Group delay of a linear chain: the centroid of its impulse response.
        double weighted = 0, total = 0;
        for (int n = 0; n < 64; ++n) {
            double y = run(n == 0 ? 1.0 : 0.0);
            weighted += n * y;
            total += y;
        }
        return std::pair<double, double>(weighted / total, total);
    };
    HalfbandLevel a1;
    auto one = delayOf([&](double x) { return RunHalfband(a1, x, identity); });
    HalfbandLevel a2, b2;
    auto two = delayOf([&](double x) {
        return RunHalfband(b2, x, [&](double v) { return RunHalfband(a2, v, identity); });
    });
    HalfbandLevel a3, b3, c3;
    auto three = delayOf([&](double x) {
        return RunHalfband(c3, x, [&](double v) {
            return RunHalfband(b3, v, [&](double u) { return RunHalfband(a3, u, identity); });
        });
    });
    // One level is exactly unity at DC; nested levels see the outer level's
    // two phases at slightly different gains, so they are unity to 1e-4.
    EXPECT_NEAR(one.second, 1.0, 1e-12);
    EXPECT_NEAR(two.second, 1.0, 1e-4);
    EXPECT_NEAR(three.second, 1.0, 1e-4);
    // Each level delays by 2.5 samples of its own input rate; the reported
    // latency is the whole delay rounded up.
    EXPECT_NEAR(one.first, 2.5, 1e-9);
    EXPECT_NEAR(two.first, 3.75, 1e-3);
    EXPECT_NEAR(three.first, 4.375, 1e-3);
    EXPECT_EQ(std::ceil(one.first), 3);
    EXPECT_EQ(std::ceil(two.first), 4);
    EXPECT_EQ(std::ceil(three.first), 5);
}

TEST_F(Preamp, DefaultStateChunkHoldsSlots1To64) {
    std::vector<unsigned char> chunk = instance->GetChunk(false);
    ASSERT_EQ(chunk.size(), 260u);
    float values[65];
    std::memcpy(values, chunk.data(), 260);
    EXPECT_EQ(values[0], -1000.0f);
    for (int slot = 1; slot <= 64; ++slot) {
        float expected = 0;
        switch (slot) {
            case 1: expected = 50; break;
            case 3: expected = 1; break;
            case 4: expected = 9; break;
            case 5: expected = 1; break;
            case 11: case 13: case 15: expected = 0.5f; break;
            case 20: expected = 3; break;
            default: break;
        }
        EXPECT_EQ(values[slot], expected) << slot;
    }
}

// The controls added after the design's are saved as their difference from
// the default: a state saved before they existed (0 in their slots) brings
// them back at their defaults, whatever they were set to.
TEST_F(Preamp, AStateFromBeforeTheRigControlsRestoresThemAtTheirDefaults) {
    const std::vector<unsigned char> before = instance->GetChunk(false);  // the defaults: 0 in slots 22 to 25
    const struct {
        int slot;
        double value, saved;
    } rig[] = {{kInputSlider, -6, -6}, {kGateThresholdSlider, -60, 37}, {kGateReleaseSlider, 400, 250},
               {kTunerMuteSlider, 1, 1}};
    for (const auto& r : rig) effect().slider_values[r.slot] = r.value;
    std::vector<unsigned char> saved = instance->GetChunk(false);
    for (const auto& r : rig) {
        float value = 0;
        std::memcpy(&value, &saved[4 * r.slot], 4);
        EXPECT_EQ(value, r.saved) << r.slot;
    }
    instance->SetChunk(before, false);
    for (const Control& c : kControls) EXPECT_EQ(effect().slider_values[c.slider].load(), c.default_value) << c.name;
    instance->SetChunk(saved, false);
    for (const auto& r : rig) EXPECT_EQ(effect().slider_values[r.slot].load(), r.value) << r.slot;
}

TEST_F(Preamp, RestoredStateTakesValuesUnclampedButNeverNonFinite) {
    std::vector<unsigned char> chunk = instance->GetChunk(false);
    auto put = [&](int slot, float v) { std::memcpy(&chunk[4 * slot], &v, 4); };
    put(3, 0.1f);
    put(4, 12.0f);
    put(20, 7.0f);
    put(2, NAN);
    put(11, INFINITY);
    put(30, 5.0f);
    effect().slider_values[2] = 3.0;
    instance->SetChunk(chunk, false);
    EXPECT_EQ(effect().slider_values[3].load(), 0.10000000149011612);
    EXPECT_EQ(effect().slider_values[4].load(), 12.0);
    EXPECT_EQ(effect().slider_values[2].load(), 3.0);
    EXPECT_EQ(effect().slider_values[11].load(), 0.5);
    EXPECT_EQ(effect().slider_values[30].load(), 5.0);
    Run({0}, {0});
    EXPECT_EQ(effect().ActiveCoefficients().stage_count, 12);
    EXPECT_EQ(effect().ActiveCoefficients().os_index, 3);
    EXPECT_GT(instance->GetParameter(3), 1.0f);  // outside 0..1 for the host
    EXPECT_EQ(instance->GetChunk(false)[4 * 30], chunk[4 * 30]);
}

TEST_F(Preamp, SavedStateRestoredIntoANewInstanceSoundsTheSame) {
    Set(0, 0.3f);
    Set(2, 0.42f);
    Set(3, 0.6f);
    Set(5, 0.9f);
    Set(8, 0.25f);
    Set(9, 2.0f / 3);
    std::vector<float> before;
    for (VstInt32 i = 0; i < 10; ++i) before.push_back(instance->GetParameter(i));
    std::vector<unsigned char> chunk = instance->GetChunk(true);

    // The state holds single-precision values: the saving instance, given its
    // own state back, and a new one must then agree to the last bit.
    instance->SetChunk(chunk, true);
    Instance<TZandrelEffect> copy;
    copy->Open();
    copy->SetSampleRate(44100.0f);
    copy->Resume();
    copy->SetChunk(chunk, true);
    for (VstInt32 i = 0; i < 10; ++i) {
        EXPECT_EQ(copy->GetParameter(i), before[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(copy->Text(effGetParamDisplay, i), instance->Text(effGetParamDisplay, i)) << i;
    }
    EXPECT_EQ(copy->Effect()->initialDelay, instance->Effect()->initialDelay);
    std::vector<double> input = Sine(1024, 196, 0.7);
    auto mine = Run(input, input);
    std::vector<double> l = input, r = input;
    double* io[2] = {l.data(), r.data()};
    copy->ProcessDoubleReplacing(io, io, 1024);
    EXPECT_EQ(l, mine.first);
    EXPECT_EQ(r, mine.second);
}

TEST_F(Preamp, FloatProcessingNarrowsTheDoubleChain) {
    std::vector<float> in(256);
    for (int i = 0; i < 256; ++i) in[i] = static_cast<float>(0.5 * std::sin(i * 0.05));
    std::vector<float> l = in, r = in;
    float* io[2] = {l.data(), r.data()};
    instance->ProcessReplacing(io, io, 256);

    Instance<TZandrelEffect> twin;
    twin->Open();
    twin->SetSampleRate(44100.0f);
    twin->Resume();
    std::vector<double> dl(in.begin(), in.end()), dr = dl;
    double* dio[2] = {dl.data(), dr.data()};
    twin->ProcessDoubleReplacing(dio, dio, 256);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(l[i], static_cast<float>(dl[i])) << i;
}

}  // namespace
