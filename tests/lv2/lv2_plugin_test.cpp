// The built LV2 binary driven through lv2_descriptor as a host drives it,
// against the VST module rendering the same input with the same settings.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "lv2_test_host.h"
#include "vst_reference.h"

namespace {

using namespace lv2test;

// Samples where two renders differ, with the first one for the message.
::testing::AssertionResult SameSamples(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "lengths " << a.size() << " and " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "sample " << i << ": " << a[i] << " and " << b[i];
    return ::testing::AssertionSuccess();
}

bool AllFinite(const std::vector<float>& samples) {
    for (float s : samples)
        if (!std::isfinite(s)) return false;
    return true;
}

Controls Settings(float gain, float stereo, float oversample, float output = 0.0f) {
    Controls values = DefaultControls();
    values[2] = gain;
    values[4] = stereo;
    values[8] = output;
    values[9] = oversample;
    return values;
}

// A few settings across the switches; the latency each oversampling reports.
struct Case {
    Controls controls;
    float latency;
};
const Case kCases[] = {
    {DefaultControls(), 5},
    {Settings(0.55f, 0, 0, -6), 0},
    {Settings(0.3f, 0, 1, 3), 3},
    {Settings(1.0f, 1, 2, 12), 4},
};

TEST(Lv2Plugin, RendersAsTheVstModuleAndReportsItsLatency) {
    const TestSignal signal;
    for (const Case& c : kCases) {
        Lv2Plugin lv2;
        VstReference vst;
        ASSERT_TRUE(lv2.Ready() && vst.Ready());
        lv2.controls = c.controls;
        vst.Set(c.controls);
        // Different block sizes: the preamp's output does not depend on them.
        std::vector<float> fromLv2 = lv2.Run(signal.left, signal.right, 100);
        std::vector<float> fromVst = vst.Run(signal.left, signal.right);
        EXPECT_TRUE(SameSamples(fromLv2, fromVst)) << "oversample " << c.controls[9];
        EXPECT_EQ(lv2.latency, c.latency);
        EXPECT_EQ(lv2.latency, static_cast<float>(vst.Latency()));
    }
}

// A host without a URI map gets an instance that runs but has no state.
TEST(Lv2Plugin, OneDescriptorAndNoStateWithoutTheUridMap) {
    Lv2Plugin lv2;
    ASSERT_TRUE(lv2.Ready());
    const LV2_Descriptor* descriptor = lv2.Descriptor();
    EXPECT_STREQ(descriptor->URI, lv2port::kPluginUri);
    EXPECT_EQ(descriptor->extension_data("urn:brumhold:no-such-extension"), nullptr);
    const LV2_Feature* none[] = {nullptr};
    LV2_Handle bare = descriptor->instantiate(descriptor, 44100.0, "", none);
    ASSERT_NE(bare, nullptr);
    float in[64] = {0.5f}, outLeft[64], outRight[64], control[lv2port::kControlCount], latency = -1;
    for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i) control[i] = static_cast<float>(kControls[i].default_value);
    for (std::uint32_t port : {lv2port::kInLeft, lv2port::kInRight}) descriptor->connect_port(bare, port, in);
    descriptor->connect_port(bare, lv2port::kOutLeft, outLeft);
    descriptor->connect_port(bare, lv2port::kOutRight, outRight);
    for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i)
        descriptor->connect_port(bare, lv2port::ControlPort(i), &control[i]);
    descriptor->connect_port(bare, lv2port::kLatency, &latency);
    descriptor->activate(bare);
    descriptor->run(bare, 64);
    EXPECT_EQ(latency, 5);
    auto store = [](LV2_State_Handle, std::uint32_t, const void*, std::size_t, std::uint32_t, std::uint32_t) {
        return LV2_STATE_SUCCESS;
    };
    EXPECT_EQ(lv2.State()->save(bare, store, nullptr, 0, nullptr), LV2_STATE_ERR_NO_FEATURE);
    descriptor->deactivate(bare);
    descriptor->cleanup(bare);
}

// Values a host may write into a control port: beyond either end of every
// range, or no number at all. Nothing breaks, and what comes out is what
// the value clamped into the range (or the last good value) gives.
TEST(Lv2Controls, OutOfRangeAndNonFiniteValuesAreBounded) {
    const TestSignal signal(2000);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t port = 0; port < lv2port::kControlCount; ++port) {
        for (float value : {kNaN, kInf, -kInf, 1e30f, -1e30f}) {
            Lv2Plugin lv2;
            VstReference vst;
            ASSERT_TRUE(lv2.Ready() && vst.Ready());
            lv2.controls[port] = value;
            Controls expected = DefaultControls();
            if (std::isfinite(value))
                expected[port] = value > 0 ? static_cast<float>(kControls[port].maximum)
                                           : static_cast<float>(kControls[port].minimum);
            vst.Set(expected);
            std::vector<float> out = lv2.Run(signal.left, signal.right, 256);
            ASSERT_TRUE(AllFinite(out)) << "port " << port << " value " << value;
            EXPECT_TRUE(SameSamples(out, vst.Run(signal.left, signal.right))) << "port " << port << " value " << value;
            EXPECT_TRUE(lv2.latency == 0 || lv2.latency == 3 || lv2.latency == 4 || lv2.latency == 5 ||
                        lv2.latency == 13 || lv2.latency == 15 || lv2.latency == 16);
        }
    }
}

// The state crosses formats both ways: the LV2 state is the VST chunk, and
// a restore in either format renders the same. (A restore is compared with
// a restore: it runs the initialisation section once, which a parameter set
// does not, so the first samples after each differ slightly.)
TEST(Lv2State, SavedStateRestoresTheSameOutputInTheVstModule) {
    const TestSignal signal;
    Lv2Plugin source;
    ASSERT_TRUE(source.Ready());
    source.controls = Settings(0.42f, 0, 2, -3);
    source.controls[5] = 0.8f;
    source.Run(signal.left, signal.right, 64);  // the ports act on the next run
    SavedProperty saved;
    ASSERT_EQ(source.Save(saved), LV2_STATE_SUCCESS);
    EXPECT_EQ(saved.type, source.Map(lv2port::kChunkTypeUri));
    VstReference settings;
    settings.Set(source.controls);
    EXPECT_EQ(saved.bytes, settings.Plugin().GetChunk(false));

    VstReference vst;
    Lv2Plugin lv2;  // its ports stay at the defaults
    ASSERT_TRUE(vst.Ready() && lv2.Ready());
    vst.Plugin().SetChunk(saved.bytes, false);
    ASSERT_EQ(lv2.Restore(saved), LV2_STATE_SUCCESS);
    EXPECT_TRUE(SameSamples(lv2.Run(signal.left, signal.right, 128), vst.Run(signal.left, signal.right)));
}

// A VST chunk restores in the LV2 plug-in, and the restore stands against
// the values the host's ports held before it; a port acts again once the
// host changes it.
TEST(Lv2State, VstChunkRestoresAndStalePortsDoNotUndoIt) {
    const TestSignal signal;
    VstReference source;
    ASSERT_TRUE(source.Ready());
    Controls settings = Settings(0.25f, 0, 1, 6);
    source.Set(settings);
    const std::vector<unsigned char> chunk = source.Plugin().GetChunk(false);

    Lv2Plugin lv2;
    VstReference reference;
    ASSERT_TRUE(lv2.Ready() && reference.Ready());
    // Ports that acted before the restore, and one the host wrote since.
    lv2.controls = Settings(0.9f, 1, 3, -6);
    lv2.Run(signal.left, signal.right, 256);
    reference.Set(lv2.controls);
    reference.Run(signal.left, signal.right);
    lv2.controls[8] = 12.0f;
    ASSERT_EQ(lv2.Restore({chunk, lv2.Map(lv2port::kChunkTypeUri), true}), LV2_STATE_SUCCESS);
    reference.Plugin().SetChunk(chunk, false);
    EXPECT_TRUE(SameSamples(lv2.Run(signal.left, signal.right, 256), reference.Run(signal.left, signal.right)));
    EXPECT_EQ(lv2.latency, 3);

    lv2.controls[2] = 0.8f;
    settings[2] = 0.8f;
    reference.Set(settings);
    EXPECT_TRUE(SameSamples(lv2.Run(signal.left, signal.right, 256), reference.Run(signal.left, signal.right)));
}

// A save holds the values the host's ports hold, also when no run() came
// after the host changed them (a save right after the change, or a plug-in
// the host bypasses): restored into a new instance, the state plays them,
// whether the host sets that instance's ports from its own record too or
// leaves them at the defaults.
TEST(Lv2State, ASaveWithoutARunSinceAChangeHoldsThePortsValues) {
    const TestSignal signal;
    const Controls changed = Settings(0.3f, 1, 1, -3);
    VstReference expected;
    ASSERT_TRUE(expected.Ready());
    expected.Set(changed);
    const std::vector<unsigned char> expectedChunk = expected.Plugin().GetChunk(false);
    for (bool ranBefore : {false, true}) {
        Lv2Plugin source;
        ASSERT_TRUE(source.Ready());
        if (ranBefore) source.Run(signal.left, signal.right, 64);
        source.controls = changed;
        SavedProperty saved;
        ASSERT_EQ(source.Save(saved), LV2_STATE_SUCCESS);
        EXPECT_EQ(saved.bytes, expectedChunk) << "ran before: " << ranBefore;

        for (bool portsFromTheHost : {false, true}) {
            Lv2Plugin restored;
            VstReference reference;
            ASSERT_TRUE(restored.Ready() && reference.Ready());
            if (portsFromTheHost) restored.controls = changed;
            ASSERT_EQ(restored.Restore(saved), LV2_STATE_SUCCESS);
            reference.Plugin().SetChunk(saved.bytes, false);
            EXPECT_TRUE(SameSamples(restored.Run(signal.left, signal.right, 128),
                                    reference.Run(signal.left, signal.right)))
                << "ran before: " << ranBefore << ", ports from the host: " << portsFromTheHost;
            EXPECT_EQ(restored.latency, 3);
        }
    }
}

// The latency port, read after a run() of no frames as hosts read it, holds
// the latency of what the plug-in plays next: after activation, a restore,
// and a save that applied a changed port.
TEST(Lv2State, TheLatencyPortFollowsRestoresAndSaves) {
    VstReference twice;
    ASSERT_TRUE(twice.Ready());
    twice.Set(Settings(1.0f, 0, 1));
    const std::vector<unsigned char> chunk = twice.Plugin().GetChunk(false);
    Lv2Plugin lv2;
    ASSERT_TRUE(lv2.Ready());
    lv2.RunNothing();
    EXPECT_EQ(lv2.latency, 5) << "activated";
    ASSERT_EQ(lv2.Restore({chunk, lv2.Map(lv2port::kChunkTypeUri), true}), LV2_STATE_SUCCESS);
    lv2.RunNothing();
    EXPECT_EQ(lv2.latency, 3) << "restored";
    lv2.controls[9] = 2;  // 4x
    SavedProperty saved;
    ASSERT_EQ(lv2.Save(saved), LV2_STATE_SUCCESS);
    lv2.RunNothing();
    EXPECT_EQ(lv2.latency, 4) << "saved";
}

// Saves on another thread while run() goes on: the host changes ports
// between runs, and the save and the next run both find the change; it is
// applied once, and the last save holds the last values.
TEST(Lv2State, SavesBesideRunningCycles) {
    const TestSignal signal(256);
    Lv2Plugin lv2;
    ASSERT_TRUE(lv2.Ready());
    std::atomic<int> round{0}, ran{0};
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int seen = 0; !done.load(std::memory_order_acquire);) {
            const int now = round.load(std::memory_order_acquire);
            if (now == seen) {
                std::this_thread::yield();
                continue;
            }
            lv2.Run(signal.left, signal.right, 64);
            seen = now;
            ran.store(seen, std::memory_order_release);
        }
    });
    constexpr int kRounds = 60;
    SavedProperty saved;
    Controls last = DefaultControls();
    for (int r = 1; r <= kRounds; ++r) {
        last = Settings(0.1f + 0.01f * static_cast<float>(r), static_cast<float>(r % 2), static_cast<float>(r % 4));
        lv2.controls = last;  // the audio thread is between rounds
        round.store(r, std::memory_order_release);
        ASSERT_EQ(lv2.Save(saved), LV2_STATE_SUCCESS);
        while (ran.load(std::memory_order_acquire) != r) std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
    audio.join();
    VstReference reference;
    ASSERT_TRUE(reference.Ready());
    reference.Set(last);
    EXPECT_EQ(saved.bytes, reference.Plugin().GetChunk(false));
}

TEST(Lv2State, RefusesAStateOfTheWrongTypeOrSize) {
    const TestSignal signal(2000);
    Lv2Plugin lv2;
    ASSERT_TRUE(lv2.Ready());
    lv2.controls = Settings(0.5f, 0, 1);
    lv2.Run(signal.left, signal.right, 256);
    SavedProperty good;
    ASSERT_EQ(lv2.Save(good), LV2_STATE_SUCCESS);
    ASSERT_EQ(good.bytes.size(), 260u);

    VstReference other;
    other.Set(Settings(0.9f, 1, 3, 12));
    const std::vector<unsigned char> otherChunk = other.Plugin().GetChunk(false);
    auto resized = [&](std::size_t size) {
        SavedProperty p{otherChunk, good.type, true};
        p.bytes.resize(size);
        return p;
    };
    SavedProperty noMarker{otherChunk, good.type, true};
    noMarker.bytes[0] ^= 0x40;
    struct Refused {
        const char* what;
        SavedProperty property;
        LV2_State_Status status;
    };
    const Refused refused[] = {
        {"another type", {otherChunk, lv2.Map("urn:brumhold:not-a-chunk"), true}, LV2_STATE_ERR_BAD_TYPE},
        {"empty", resized(0), LV2_STATE_ERR_BAD_TYPE},
        {"one byte short", resized(259), LV2_STATE_ERR_BAD_TYPE},
        {"one float long", resized(264), LV2_STATE_ERR_BAD_TYPE},
        {"no state marker", noMarker, LV2_STATE_ERR_BAD_TYPE},
        {"no property", {}, LV2_STATE_ERR_NO_PROPERTY},
    };
    for (const Refused& r : refused) {
        EXPECT_EQ(lv2.Restore(r.property), r.status) << r.what;
        SavedProperty after;
        ASSERT_EQ(lv2.Save(after), LV2_STATE_SUCCESS);
        EXPECT_EQ(after.bytes, good.bytes) << r.what << " changed the state";
    }
}

}  // namespace
