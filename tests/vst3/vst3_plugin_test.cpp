// The VST 3 plug-in through its factory, as a host drives it, against the
// VST module driven through the host library: the same parameters and
// texts, the same samples at the same settings and block sizes in both
// precisions, the same state; then what VST 3 adds (bypass, queues with
// points inside a block, silence flags, the latency change notice).
#include <gtest/gtest.h>

#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "vst3_test_host.h"

namespace {

using vst3test::Output;
using vst3test::Settings;
using vst3test::TestSignal;
using vst3test::Vst2Reference;
using vst3test::Vst3Plugin;

constexpr vst3::ParamID kBypass = 1000;
constexpr std::int32_t kParameters = 19;
constexpr std::int32_t kStereo = 4, kOutputLevel = 8, kOversample = 9, kQuality = 10;

std::string Ascii(const char16_t* text) {
    std::string ascii;
    for (; *text; ++text) ascii.push_back(static_cast<char>(*text));
    return ascii;
}

TEST(Vst3Factory, ListsOneAudioClassNamedAsTheModuleNamesItself) {
    std::string error;
    auto module = host3::Vst3Module::Load(host3::BundleBinary(BRUMHOLD_VST3_BUNDLE, "brumhold"), error);
    ASSERT_NE(module, nullptr) << error;
    vst3::IPluginFactory* factory = module->Factory();
    void* object = nullptr;
    ASSERT_EQ(factory->queryInterface(vst3::kIPluginFactory3Iid.bytes, &object), vst3::kResultOk);
    auto* factory3 = static_cast<vst3::IPluginFactory3*>(object);
    vst3::PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), vst3::kResultOk);
    EXPECT_STREQ(info.vendor, "ostrik");
    ASSERT_EQ(factory->countClasses(), 1);
    vst3::PClassInfo2 classInfo{};
    ASSERT_EQ(factory3->getClassInfo2(0, &classInfo), vst3::kResultOk);
    EXPECT_STREQ(classInfo.category, "Audio Module Class");
    EXPECT_STREQ(classInfo.name, "Brumhold (Guitar Preamp)");
    EXPECT_STREQ(classInfo.subCategories, "Fx|Distortion");
    EXPECT_STREQ(classInfo.version, "1.0.0");
    vst3::PClassInfoW wide{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), vst3::kResultOk);
    EXPECT_EQ(Ascii(wide.name), "Brumhold (Guitar Preamp)");
    EXPECT_EQ(std::memcmp(wide.cid, classInfo.cid, 16), 0);
    EXPECT_NE(factory->getClassInfo(1, reinterpret_cast<vst3::PClassInfo*>(&classInfo)), vst3::kResultOk);

    // The class makes a component that is its own processor and controller;
    // another class id or an unknown interface makes nothing.
    const vst3::Uid other = vst3::MakeUid(1, 2, 3, 4);
    object = reinterpret_cast<void*>(1);
    EXPECT_NE(factory->createInstance(other.bytes, vst3::kIComponentIid.bytes, &object), vst3::kResultOk);
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(factory->createInstance(classInfo.cid, vst3::kIPlugViewIid.bytes, &object), vst3::kResultOk);
    ASSERT_EQ(factory->createInstance(classInfo.cid, vst3::kIEditControllerIid.bytes, &object), vst3::kResultOk);
    auto* controller = static_cast<vst3::IEditController*>(object);
    ASSERT_EQ(controller->queryInterface(vst3::kIComponentIid.bytes, &object), vst3::kResultOk);
    auto* component = static_cast<vst3::IComponent*>(object);
    vst3::TUID controllerClass{};
    EXPECT_NE(component->getControllerClassId(controllerClass), vst3::kResultOk);
    EXPECT_EQ(component->initialize(nullptr), vst3::kResultOk);
    EXPECT_EQ(component->getBusCount(vst3::kAudio, vst3::kInput), 1);
    EXPECT_EQ(component->getBusCount(vst3::kEvent, vst3::kInput), 0);
    component->terminate();
    component->release();
    EXPECT_EQ(controller->release(), 0u);
}

// Every parameter of the VST module under its index, with its name, unit
// and the list steps of the switches, then bypass.
TEST(Vst3Parameters, AreTheModulesWithBypassAfterThem) {
    Vst3Plugin plugin;
    Vst2Reference reference;
    ASSERT_TRUE(plugin.Ready() && reference.Ready());
    ASSERT_EQ(plugin.controller->getParameterCount(), kParameters + 2);  // then the program change
    const std::int32_t steps[kParameters] = {0, 0, 0, 5, 1, 0, 0, 0, 0, 3, 1, 0, 97, 1980, 1, 5, 0, 0, 1};
    for (std::int32_t i = 0; i < kParameters; ++i) {
        vst3::ParameterInfo info{};
        ASSERT_EQ(plugin.controller->getParameterInfo(i, info), vst3::kResultOk);
        EXPECT_EQ(info.id, static_cast<vst3::ParamID>(i));
        EXPECT_EQ(Ascii(info.title), reference.Plugin().Text(effGetParamName, i, '\0'));
        EXPECT_EQ(Ascii(info.units), reference.Plugin().Text(effGetParamLabel, i, '\0'));
        EXPECT_EQ(info.stepCount, steps[i]) << i;
        EXPECT_EQ((info.flags & vst3::ParameterInfo::kIsList) != 0, steps[i] != 0) << i;
        EXPECT_TRUE(info.flags & vst3::ParameterInfo::kCanAutomate);
        // The default is the value a fresh instance has.
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, plugin.controller->getParamNormalized(info.id)) << i;
        EXPECT_FLOAT_EQ(static_cast<float>(info.defaultNormalizedValue), reference.Plugin().GetParameter(i)) << i;
    }
    vst3::ParameterInfo bypass{};
    ASSERT_EQ(plugin.controller->getParameterInfo(kParameters, bypass), vst3::kResultOk);
    EXPECT_EQ(bypass.id, kBypass);
    EXPECT_EQ(bypass.stepCount, 1);
    EXPECT_TRUE(bypass.flags & vst3::ParameterInfo::kIsBypass);
    EXPECT_EQ(plugin.controller->getParameterInfo(kParameters + 2, bypass), vst3::kInvalidArgument);
    EXPECT_EQ(plugin.controller->getParameterInfo(-1, bypass), vst3::kInvalidArgument);
}

// Value to text as the VST module shows each value, and the text back to a
// value that shows it.
TEST(Vst3Parameters, TextsAreTheModulesBothWays) {
    Vst3Plugin plugin;
    Vst2Reference reference;
    ASSERT_TRUE(plugin.Ready() && reference.Ready());
    for (std::int32_t i = 0; i < kParameters; ++i) {
        for (int k = 0; k <= 64; ++k) {
            const float value = static_cast<float>(k) / 64.0f;
            reference.Plugin().SetParameter(i, value);
            const std::string shown = reference.Plugin().Text(effGetParamDisplay, i, '\0');
            const auto id = static_cast<vst3::ParamID>(i);
            ASSERT_EQ(plugin.Text(id, value), shown) << "parameter " << i << " at " << value;
            // With the unit, as a user types it, and without.
            const std::string label = reference.Plugin().Text(effGetParamLabel, i, '\0');
            for (const std::string& typed : {shown, " " + shown + " " + label}) {
                std::u16string wide(typed.begin(), typed.end());
                vst3::ParamValue back = -1;
                ASSERT_EQ(plugin.controller->getParamValueByString(id, wide.data(), back), vst3::kResultOk) << typed;
                EXPECT_EQ(plugin.Text(id, back), shown) << "parameter " << i << " from '" << typed << "'";
            }
        }
    }
    // Names in any case; texts no value shows are refused.
    std::u16string high = u"high", nonsense = u"loud", empty = u"";
    vst3::ParamValue value = -1;
    EXPECT_EQ(plugin.controller->getParamValueByString(kQuality, high.data(), value), vst3::kResultOk);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(plugin.controller->getParamValueByString(kQuality, nonsense.data(), value), vst3::kResultFalse);
    EXPECT_EQ(plugin.controller->getParamValueByString(kOutputLevel, empty.data(), value), vst3::kResultFalse);
    EXPECT_EQ(plugin.controller->getParamValueByString(77, high.data(), value), vst3::kResultFalse);
    EXPECT_EQ(plugin.Text(kBypass, 1.0), "On");
    EXPECT_EQ(plugin.Text(kBypass, 0.0), "Off");
    EXPECT_EQ(plugin.Text(77, 0.5), "<none>");
    // Plain values are the parameter's own, on its grid.
    EXPECT_DOUBLE_EQ(plugin.controller->normalizedParamToPlain(kOutputLevel, 0.75), 12.0);
    EXPECT_DOUBLE_EQ(plugin.controller->plainParamToNormalized(kOutputLevel, -24.0), 0.0);
    EXPECT_DOUBLE_EQ(plugin.controller->normalizedParamToPlain(kOversample, 1.0 / 3.0), 1.0);
}

#if !defined(_WIN32)
// A host that sets a locale writing a decimal comma changes no text, and
// the texts read back the same.
TEST(Vst3Parameters, TextsIgnoreTheHostsLocale) {
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    const locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    if (!comma) GTEST_SKIP() << "no de_DE.UTF-8 locale here (tools/setup.sh makes it)";
    const locale_t before = uselocale(comma);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 0.5);
    struct Case {
        vst3::ParamID id;
        double value;
        const char* text;
        const char* typed;
    };
    const Case cases[] = {{kOutputLevel, 0.625, "6.00", "6.5 dB"}, {5, 0.25, "0.25", "0.75"},
                          {2, 0.5, "0.55", "+0.9"}, {kOversample, 1.0 / 3.0, "2x", "8X"}};
    for (const Case& c : cases) {
        EXPECT_EQ(plugin.Text(c.id, c.value), c.text) << c.id;
        std::u16string typed(c.typed, c.typed + std::strlen(c.typed));
        vst3::ParamValue back = -1;
        ASSERT_EQ(plugin.controller->getParamValueByString(c.id, typed.data(), back), vst3::kResultOk) << c.typed;
        uselocale(before);
        const std::string expected = plugin.Text(c.id, back);
        uselocale(comma);
        EXPECT_EQ(plugin.Text(c.id, back), expected) << c.typed;
    }
    uselocale(before);
    freelocale(comma);
    EXPECT_STREQ(probe, "0,50") << "the locale writes no comma; the test shows nothing";
}
#endif

struct RenderCase {
    const char* name;
    Settings settings;
};

const std::vector<RenderCase>& RenderCases() {
    static const std::vector<RenderCase> cases = {
        {"defaults", {}},
        {"oversampling off, stereo, low gain", {{kOversample, 0.0f}, {kStereo, 0.0f}, {2, 0.25f}}},
        {"2x, ten stages, tone", {{kOversample, 1.0f / 3}, {3, 1.0f}, {5, 0.8f}, {6, 0.2f}, {7, 0.9f}}},
        {"4x high quality, resonant input", {{kOversample, 2.0f / 3}, {kQuality, 1.0f}, {0, 0.8f}, {1, 0.9f}}},
        {"8x high quality, output +6 dB", {{kQuality, 1.0f}, {kOutputLevel, 0.625f}}},
    };
    return cases;
}

// The same samples as the VST module at the same settings and block sizes.
TEST(Vst3Render, EqualsTheModulesAtEverySettingBlockSizeAndPrecision) {
    const TestSignal signal(5000);
    for (bool doubles : {false, true}) {
        for (const RenderCase& c : RenderCases()) {
            for (std::size_t block : {1u, 64u, 500u, 4096u}) {
                Vst3Plugin plugin(48000.0, 4096, doubles);
                Vst2Reference reference;
                ASSERT_TRUE(plugin.Ready() && reference.Ready());
                plugin.Set(c.settings);
                reference.Set(c.settings);
                plugin.Start();
                reference.Plugin().Resume();
                const Output ours = plugin.Run(signal.left, signal.right, block);
                const Output expected = reference.Run(signal.left, signal.right, block, doubles);
                ASSERT_EQ(ours.size(), expected.size());
                std::size_t differ = 0;
                for (std::size_t i = 0; i < ours.size(); ++i) differ += ours[i] != expected[i];
                EXPECT_EQ(differ, 0u) << c.name << ", blocks of " << block << (doubles ? ", doubles" : ", floats");
            }
        }
    }
}

// Points in the host's queues act at their offsets, as a VST host that set
// the parameter between two process calls there would have it; points at
// and past the block's end act after it.
TEST(Vst3Render, QueuePointsActAtTheirOffsets) {
    const TestSignal signal(4096);
    const std::vector<vst3test::BlockChanges> changes = {
        {0, {{2, {0, 0.5}}, {kOversample, {0, 1.0 / 3}}}},
        {512, {{2, {100, 0.75}}, {kOutputLevel, {100, 0.25}}, {2, {300, 0.125}}, {5, {511, 0.9}}}},
        {1024, {{kOversample, {17, 1.0}}, {kStereo, {0, 0.0}}, {7, {600, 0.3}}}},
        {2048, {{kQuality, {256, 1.0}}, {kOversample, {256, 2.0 / 3}}}},
    };
    for (bool doubles : {false, true}) {
        Vst3Plugin plugin(48000.0, 512, doubles);
        Vst2Reference reference(48000.0f, 512);
        ASSERT_TRUE(plugin.Ready() && reference.Ready());
        plugin.Start();
        reference.Plugin().Resume();
        const Output ours = plugin.Run(signal.left, signal.right, 512, changes);
        const Output expected = reference.Run(signal.left, signal.right, 512, doubles, changes);
        ASSERT_EQ(ours.size(), expected.size());
        std::size_t first = ours.size();
        for (std::size_t i = 0; i < ours.size() && first == ours.size(); ++i)
            if (ours[i] != expected[i]) first = i;
        EXPECT_EQ(first, ours.size()) << "first difference at frame " << first / 2 << (doubles ? ", doubles" : "");
        EXPECT_DOUBLE_EQ(plugin.controller->getParamNormalized(kQuality), 1.0);
    }
}

// The state is the VST module's chunk, byte for byte, then the bypass; each
// restores the other.
TEST(Vst3State, IsTheModulesChunkAndRestoresEitherWay) {
    const Settings settings = {{kOversample, 1.0f / 3}, {kQuality, 1.0f}, {kOutputLevel, 0.3f}, {0, 0.61f}, {kStereo, 0.0f}};
    Vst3Plugin plugin;
    Vst2Reference reference;
    ASSERT_TRUE(plugin.Ready() && reference.Ready());
    plugin.Set(settings);
    reference.Set(settings);
    const std::vector<unsigned char> ours = plugin.State();
    EXPECT_EQ(ours.size(), 268u);
    EXPECT_EQ(plugin.Chunk(), reference.Plugin().GetChunk(false));

    // The module's state into a fresh plug-in, and the plug-in's into a fresh module.
    Vst3Plugin restored;
    ASSERT_TRUE(restored.Ready());
    EXPECT_EQ(restored.Restore(reference.Plugin().GetChunk(false)), vst3::kResultOk);
    for (std::int32_t i = 0; i < kParameters; ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(restored.controller->getParamNormalized(static_cast<vst3::ParamID>(i))),
                        reference.Plugin().GetParameter(i)) << i;
    EXPECT_EQ(restored.processor->getLatencySamples(), 13u);
    Vst2Reference fresh;
    ASSERT_TRUE(fresh.Ready());
    fresh.Plugin().SetChunk(ours, false);
    EXPECT_EQ(fresh.Plugin().GetChunk(false), plugin.Chunk());
    // The controller follows: the same state through setComponentState.
    Vst3Plugin follower;
    ASSERT_TRUE(follower.Ready());
    host3::MemoryStream stream(ours);
    EXPECT_EQ(follower.controller->setComponentState(&stream), vst3::kResultOk);
    EXPECT_EQ(follower.State(), ours);
}

// The bypass travels with the state, for the component and the controller
// alike; a chunk alone (another format's, an older state's) restores with
// the bypass off, as does one whose tail is damaged.
TEST(Vst3State, CarriesTheBypass) {
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    plugin.Set({{kOutputLevel, 0.75f}});
    ASSERT_EQ(plugin.controller->setParamNormalized(kBypass, 1.0), vst3::kResultOk);
    const std::vector<unsigned char> bypassed = plugin.State();
    ASSERT_EQ(plugin.controller->setParamNormalized(kBypass, 0.0), vst3::kResultOk);
    ASSERT_EQ(plugin.Restore(bypassed), vst3::kResultOk);
    EXPECT_EQ(plugin.controller->getParamNormalized(kBypass), 1.0);
    EXPECT_EQ(plugin.State(), bypassed);

    Vst3Plugin follower;
    ASSERT_TRUE(follower.Ready());
    host3::MemoryStream stream(bypassed);
    ASSERT_EQ(follower.controller->setComponentState(&stream), vst3::kResultOk);
    EXPECT_EQ(follower.controller->getParamNormalized(kBypass), 1.0);

    std::vector<unsigned char> damaged = bypassed;
    damaged[261] ^= 0x20;
    const std::vector<unsigned char> chunk(bypassed.begin(), bypassed.begin() + 260);
    const std::vector<unsigned char> partTail(bypassed.begin(), bypassed.begin() + 264);
    for (const auto& bytes : {chunk, damaged, partTail}) {
        ASSERT_EQ(plugin.controller->setParamNormalized(kBypass, 1.0), vst3::kResultOk);
        EXPECT_EQ(plugin.Restore(bytes), vst3::kResultOk) << bytes.size();
        EXPECT_EQ(plugin.controller->getParamNormalized(kBypass), 0.0) << bytes.size();
        EXPECT_EQ(plugin.Chunk(), chunk);
    }
}

// A stream without the preamp's state leaves every setting as it was.
TEST(Vst3State, RefusesWhatIsNoStateOfThePreamp) {
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    plugin.Set({{kOutputLevel, 0.75f}});
    const std::vector<unsigned char> before = plugin.State();
    std::vector<unsigned char> wrongMarker = before;
    wrongMarker[0] ^= 0x40;
    const std::vector<std::vector<unsigned char>> refused = {
        {}, std::vector<unsigned char>(before.begin(), before.begin() + 100), wrongMarker,
        std::vector<unsigned char>(260, 0xFF)};
    for (const auto& bytes : refused) EXPECT_EQ(plugin.Restore(bytes), vst3::kResultFalse) << bytes.size();
    EXPECT_EQ(plugin.component->setState(nullptr), vst3::kInvalidArgument);
    EXPECT_EQ(plugin.State(), before);
}

// The latency as the VST module reports it, with a notice to the host each
// time it changes: at once for a change the host makes on its own thread,
// and for one from the audio thread at the host's next call on its own.
TEST(Vst3Latency, FollowsOversampleAndQualityAndIsAnnounced) {
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    plugin.Start();
    struct Case {
        float oversample, quality;
        vst3::uint32 latency;
    };
    const Case cases[] = {{0.0f, 0.0f, 0}, {1.0f / 3, 0.0f, 3}, {2.0f / 3, 0.0f, 4}, {1.0f, 0.0f, 5},
                          {1.0f / 3, 1.0f, 13}, {2.0f / 3, 1.0f, 15}, {1.0f, 1.0f, 16}, {0.0f, 1.0f, 0}};
    int notices = 0;
    vst3::uint32 last = plugin.processor->getLatencySamples();
    EXPECT_EQ(last, 5u);
    for (const Case& c : cases) {
        // One notice for each set that changes the latency.
        for (const vst3test::Setting& setting : Settings{{kOversample, c.oversample}, {kQuality, c.quality}}) {
            plugin.Set({setting});
            const vst3::uint32 now = plugin.processor->getLatencySamples();
            if (now != last) ++notices;
            last = now;
            EXPECT_EQ(plugin.handler.Restarts(vst3::kLatencyChanged), notices);
        }
        EXPECT_EQ(last, c.latency);
    }
    // From the audio thread: held until the host's thread calls next.
    const TestSignal signal(256);
    plugin.Run(signal.left, signal.right, 256, {{0, {{kOversample, {10, 1.0}}}}});
    EXPECT_EQ(plugin.processor->getLatencySamples(), 16u);  // 8x, Quality High
    EXPECT_EQ(plugin.handler.Restarts(vst3::kLatencyChanged), notices);
    plugin.Set({{2, 0.5f}});
    EXPECT_EQ(plugin.handler.Restarts(vst3::kLatencyChanged), notices + 1);
    // A restored state with another latency is announced too.
    Vst2Reference reference;
    ASSERT_TRUE(reference.Ready());
    reference.Set({{kOversample, 0.0f}});
    EXPECT_EQ(plugin.Restore(reference.Plugin().GetChunk(false)), vst3::kResultOk);
    EXPECT_EQ(plugin.processor->getLatencySamples(), 0u);
    EXPECT_EQ(plugin.handler.Restarts(vst3::kLatencyChanged), notices + 2);
}

// Bypassed, the output is the input delayed by the reported latency; the
// change fades over 10 ms both ways, without a step.
TEST(Vst3Bypass, PassesTheInputDelayedByTheLatencyWithoutAClick) {
    for (bool doubles : {false, true}) {
        for (float quality : {0.0f, 1.0f}) {
            Vst3Plugin plugin(48000.0, 256, doubles);
            ASSERT_TRUE(plugin.Ready());
            plugin.Set({{kQuality, quality}, {2, 0.2f}});
            plugin.Start();
            const auto delay = static_cast<std::size_t>(plugin.processor->getLatencySamples());
            std::vector<double> tone(9600);
            for (std::size_t i = 0; i < tone.size(); ++i)
                tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 220.0 * static_cast<double>(i) / 48000.0));
            const Output out = plugin.Run(tone, tone, 256, {{1024, {{kBypass, {100, 1.0}}}}, {6144, {{kBypass, {0, 0.0}}}}});
            // Fully bypassed from 10 ms after the change until it ends.
            for (std::size_t frame = 1024 + 100 + 480; frame < 6144; ++frame)
                ASSERT_EQ(out[2 * frame], tone[frame - delay]) << "frame " << frame << ", latency " << delay;
            // No step: the largest change from one sample to the next stays
            // within what the steady signals have.
            double steady = 0.0, anywhere = 0.0;
            for (std::size_t frame = 1; frame < tone.size(); ++frame) {
                const double step = std::abs(out[2 * frame] - out[2 * frame - 2]);
                anywhere = std::max(anywhere, step);
                if (frame < 1024 || (frame > 1700 && frame < 6144)) steady = std::max(steady, step);
            }
            EXPECT_LE(anywhere, 1.25 * steady) << "latency " << delay;
            EXPECT_EQ(plugin.controller->getParamNormalized(kBypass), 0.0);
        }
    }
}

// Activation, processing state and set-up in the orders hosts use: after
// any of them the plug-in plays as the VST module resumed at the last rate.
TEST(Vst3Lifecycle, AnyOrderOfSetUpAndActivationPlaysAtTheLastRate) {
    struct Order {
        const char* name;
        std::function<void(Vst3Plugin&)> steps;
    };
    auto setup = [](Vst3Plugin& p, double rate, bool doubles) {
        vst3::ProcessSetup s{vst3::kRealtime, doubles ? vst3::kSample64 : vst3::kSample32, 512, rate};
        return p.processor->setupProcessing(s);
    };
    const Order orders[] = {
        {"set up again while active", [&](Vst3Plugin& p) {
             p.Start();
             EXPECT_EQ(setup(p, 96000.0, false), vst3::kResultOk);
         }},
        {"activated twice, processing toggled, set up while inactive", [&](Vst3Plugin& p) {
             p.component->setActive(1);
             p.component->setActive(1);
             p.processor->setProcessing(1);
             p.processor->setProcessing(0);
             p.component->setActive(0);
             EXPECT_EQ(setup(p, 96000.0, false), vst3::kResultOk);
             p.Start();
         }},
        {"processing before activation, then set up and activated", [&](Vst3Plugin& p) {
             const TestSignal early(64);
             p.Run(early.left, early.right, 64);
             EXPECT_EQ(setup(p, 96000.0, false), vst3::kResultOk);
             p.Start();
         }},
    };
    const TestSignal signal(3000, 96000.0);
    for (const Order& order : orders) {
        Vst3Plugin plugin(44100.0, 512);
        Vst2Reference reference(96000.0f, 512);
        ASSERT_TRUE(plugin.Ready() && reference.Ready());
        order.steps(plugin);
        reference.Plugin().Resume();
        EXPECT_EQ(plugin.Run(signal.left, signal.right, 512), reference.Run(signal.left, signal.right, 512, false))
            << order.name;
    }
    // Set-ups no host can mean are refused.
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    EXPECT_EQ(setup(plugin, 0.0, false), vst3::kInvalidArgument);
    EXPECT_EQ(setup(plugin, std::nan(""), false), vst3::kInvalidArgument);
    vst3::ProcessSetup odd{vst3::kRealtime, 7, 512, 48000.0};
    EXPECT_EQ(plugin.processor->setupProcessing(odd), vst3::kResultFalse);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(vst3::kSample64), vst3::kResultTrue);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(7), vst3::kResultFalse);
}

// What a careless host may hand over gets a defined answer and changes
// nothing it should not: values that are no numbers, unknown ids, points
// outside the block, missing buffers and buses, null pointers.
TEST(Vst3HostMistakes, GetDefinedAnswers) {
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    plugin.Start();
    const std::vector<unsigned char> before = plugin.State();
    EXPECT_EQ(plugin.controller->setParamNormalized(2, std::nan("")), vst3::kInvalidArgument);
    EXPECT_EQ(plugin.controller->setParamNormalized(77, 0.5), vst3::kInvalidArgument);
    EXPECT_EQ(plugin.controller->getParamNormalized(77), 0.0);
    EXPECT_EQ(plugin.controller->normalizedParamToPlain(77, 0.5), 0.0);
    EXPECT_EQ(plugin.controller->getParamStringByValue(2, 0.5, nullptr), vst3::kInvalidArgument);
    vst3::ParamValue value = 0.0;
    EXPECT_EQ(plugin.controller->getParamValueByString(2, nullptr, value), vst3::kInvalidArgument);
    EXPECT_EQ(plugin.controller->createView("other"), nullptr);
    EXPECT_EQ(plugin.controller->createView(nullptr), nullptr);
    EXPECT_EQ(plugin.component->getState(nullptr), vst3::kInvalidArgument);
    EXPECT_EQ(plugin.processor->setBusArrangements(nullptr, 1, nullptr, 1), vst3::kResultFalse);
    EXPECT_EQ(plugin.State(), before);

    // Points that are no numbers are ignored; offsets before the block act
    // at its start, offsets past it after it.
    const TestSignal signal(256);
    const Output out = plugin.Run(signal.left, signal.right, 256,
                                  {{0, {{2, {-5, std::nan("")}}, {kOutputLevel, {-5, 0.25}}, {77, {3, 0.5}},
                                        {3, {100000, 1.0}}, {kBypass, {10, std::numeric_limits<double>::infinity()}}}}});
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v) && std::abs(v) <= 0.99; }));
    EXPECT_EQ(plugin.controller->getParamNormalized(2), 1.0);
    EXPECT_EQ(plugin.controller->getParamNormalized(kOutputLevel), 0.25);
    EXPECT_EQ(plugin.controller->getParamNormalized(3), 1.0);
    EXPECT_EQ(plugin.controller->getParamNormalized(kBypass), 0.0);

    // Blocks without buses or buffers, and with no frames.
    vst3::ProcessData data{};
    data.numSamples = 64;
    EXPECT_EQ(plugin.processor->process(data), vst3::kResultOk);
    vst3::AudioBusBuffers empty[2]{};
    empty[0].numChannels = empty[1].numChannels = 2;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &empty[0];
    data.outputs = &empty[1];
    EXPECT_EQ(plugin.processor->process(data), vst3::kResultOk);
    EXPECT_EQ(empty[1].silenceFlags, 3u);
    data.numSamples = 0;
    EXPECT_EQ(plugin.processor->process(data), vst3::kResultOk);
}

// Silent outputs are flagged; a silent input is read as silence whatever
// its buffer holds.
TEST(Vst3Render, FlagsSilentOutputs) {
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    plugin.Start();
    const std::vector<double> zeros(512, 0.0);
    const Output quiet = plugin.Run(zeros, zeros, 512);
    const bool allZero = std::all_of(quiet.begin(), quiet.end(), [](double v) { return v == 0.0; });
    EXPECT_EQ(plugin.lastSilenceFlags, allZero ? 3u : 0u);
    const TestSignal signal(512);
    plugin.Run(signal.left, signal.right, 512);
    EXPECT_EQ(plugin.lastSilenceFlags, 0u);
}

// The processor answers which fields of the process context it reads: the
// tempo, the time signature, the transport's state and the position in
// quarter notes, what the preamp asks a VST host's time record for.
TEST(Vst3ProcessContext, TheRequirementsAreTheFieldsThePreampReads) {
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    using Requirements = vst3::IProcessContextRequirements;
    constexpr vst3::uint32 kRead = Requirements::kNeedTempo | Requirements::kNeedTimeSignature |
                                   Requirements::kNeedTransportState | Requirements::kNeedProjectTimeMusic;
    static_assert(kRead == 0x4C4);
    for (vst3::FUnknown* object : {static_cast<vst3::FUnknown*>(plugin.component),
                                   static_cast<vst3::FUnknown*>(plugin.processor)}) {
        void* found = nullptr;
        ASSERT_EQ(object->queryInterface(vst3::kIProcessContextRequirementsIid.bytes, &found), vst3::kResultOk);
        auto* requirements = static_cast<Requirements*>(found);
        EXPECT_EQ(requirements->getProcessContextRequirements(), kRead);
        requirements->release();
    }
}

// Once silence in has given quiet out for a tenth of a second, the output is
// exact zeros, flagged silent, until sound comes back; it comes back as the
// VST module's (which never stops) sounds, within what 24 bits resolve. The
// input's silence flags count as silence whatever its buffers hold.
TEST(Vst3Silence, SettlesToExactZerosAndSoundReturnsWithoutAClick) {
    constexpr std::size_t kBlock = 512, kSound = 47 * kBlock, kSilence = 188 * kBlock;
    constexpr double kQuiet = 1.0 / (1 << 24);
    const TestSignal signal(kSound);
    std::vector<double> left(signal.left), right(signal.right);
    left.resize(kSound + kSilence, 0.0);
    right.resize(kSound + kSilence, 0.0);
    left.insert(left.end(), signal.left.begin(), signal.left.end());
    right.insert(right.end(), signal.right.begin(), signal.right.end());
    for (bool doubles : {false, true}) {
        for (bool flagged : {false, true}) {
            Vst3Plugin plugin(48000.0, kBlock, doubles);
            Vst2Reference reference(48000.0f, kBlock);
            ASSERT_TRUE(plugin.Ready() && reference.Ready());
            plugin.Set({{2, 1.0f}});  // the most gain
            reference.Set({{2, 1.0f}});
            plugin.Start();
            reference.Plugin().Resume();
            const Output expected = reference.Run(left, right, kBlock, doubles);
            Output ours;
            std::size_t zeroBlocks = 0, unflaggedZeroBlocks = 0;
            for (std::size_t start = 0; start < left.size(); start += kBlock) {
                const bool silent = start >= kSound && start < kSound + kSilence;
                std::vector<double> l(left.begin() + static_cast<long>(start), left.begin() + static_cast<long>(start + kBlock));
                std::vector<double> r(right.begin() + static_cast<long>(start), right.begin() + static_cast<long>(start + kBlock));
                // A flagged input's buffers hold what they held before.
                plugin.inputSilenceFlags = silent && flagged ? 3 : 0;
                if (silent && flagged) {
                    l.assign(signal.left.begin(), signal.left.begin() + kBlock);
                    r.assign(signal.right.begin(), signal.right.begin() + kBlock);
                }
                const Output block = plugin.Run(l, r, kBlock);
                const bool zeros = std::all_of(block.begin(), block.end(), [](double v) { return v == 0.0; });
                if (silent && start >= kSound + kSilence / 2) {
                    zeroBlocks += zeros ? 1 : 0;
                    unflaggedZeroBlocks += zeros && plugin.lastSilenceFlags != 3 ? 1 : 0;
                }
                ours.insert(ours.end(), block.begin(), block.end());
            }
            // Every block of the silence's second second is exact zeros, flagged.
            EXPECT_EQ(zeroBlocks, kSilence / 2 / kBlock) << doubles << flagged;
            EXPECT_EQ(unflaggedZeroBlocks, 0u);
            double silenceGap = 0.0, returnGap = 0.0;
            for (std::size_t i = 0; i < ours.size(); ++i) {
                double& gap = i < 2 * (kSound + kSilence) ? silenceGap : returnGap;
                gap = std::max(gap, std::abs(ours[i] - expected[i]));
            }
            EXPECT_LE(silenceGap, kQuiet) << doubles << flagged;
            EXPECT_LE(returnGap, kQuiet) << doubles << flagged;
        }
    }
}

// Mono or stereo on either side; other arrangements are refused.
TEST(Vst3Buses, TakeMonoOrStereo) {
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    vst3::SpeakerArrangement mono = vst3::kArrangementMono, stereo = vst3::kArrangementStereo, surround = 0x3F;
    EXPECT_EQ(plugin.processor->setBusArrangements(&surround, 1, &stereo, 1), vst3::kResultFalse);
    EXPECT_EQ(plugin.processor->setBusArrangements(&mono, 1, &mono, 1), vst3::kResultTrue);
    vst3::BusInfo bus{};
    ASSERT_EQ(plugin.component->getBusInfo(vst3::kAudio, vst3::kOutput, 0, bus), vst3::kResultOk);
    EXPECT_EQ(bus.channelCount, 1);
    EXPECT_EQ(plugin.processor->setBusArrangements(&mono, 1, &stereo, 1), vst3::kResultTrue);
    vst3::SpeakerArrangement got = 0;
    ASSERT_EQ(plugin.processor->getBusArrangement(vst3::kInput, 0, got), vst3::kResultOk);
    EXPECT_EQ(got, mono);
    EXPECT_EQ(plugin.component->getBusInfo(vst3::kAudio, vst3::kInput, 1, bus), vst3::kInvalidArgument);
    // A mono input plays as the left input of the VST module with both inputs the same.
    plugin.Start();
    const TestSignal signal(2048);
    float* in[1];
    std::vector<float> left(signal.left.begin(), signal.left.end()), out0(2048), out1(2048);
    in[0] = left.data();
    float* out[2] = {out0.data(), out1.data()};
    vst3::AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = 1;
    inBus.channelBuffers32 = in;
    outBus.numChannels = 2;
    outBus.channelBuffers32 = out;
    vst3::ProcessData data{};
    data.numSamples = 2048;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    ASSERT_EQ(plugin.processor->process(data), vst3::kResultOk);
    Vst2Reference reference;
    ASSERT_TRUE(reference.Ready());
    reference.Plugin().Resume();
    const Output expected = reference.Run(signal.left, signal.left, 2048, false);
    for (std::size_t i = 0; i < 2048; ++i) {
        ASSERT_EQ(static_cast<double>(out0[i]), expected[2 * i]) << i;
        ASSERT_EQ(static_cast<double>(out1[i]), expected[2 * i + 1]) << i;
    }
}

// The audio thread processing with its own queue points while the host's
// thread sets parameters, reads texts and latency, saves and restores the
// state: every output stays finite and within the preamp's ceiling (the
// tsan tree runs this under ThreadSanitizer).
TEST(Vst3Threads, TheHostsThreadAndTheAudioThreadMeetSafely) {
    Vst3Plugin plugin(48000.0, 128);
    ASSERT_TRUE(plugin.Ready());
    plugin.Start();
    const std::vector<unsigned char> state = plugin.State();
    std::atomic<bool> done{false};
    std::atomic<bool> bounded{true};
    std::thread audio([&] {
        const TestSignal signal(128);
        for (int block = 0; block < 400; ++block) {
            const double value = (block % 7) / 6.0;
            const Output out = plugin.Run(signal.left, signal.right, 128,
                                          {{0, {{static_cast<vst3::ParamID>(block % kParameters), {block % 128, value}},
                                                {kBypass, {64, block % 50 < 25 ? 0.0 : 1.0}}}}});
            for (double v : out)
                if (!std::isfinite(v) || std::abs(v) > 1.0) bounded = false;
        }
        done = true;
    });
    for (int round = 0; !done; ++round) {
        const auto id = static_cast<vst3::ParamID>(round % kParameters);
        plugin.controller->setParamNormalized(id, (round % 5) / 4.0);
        plugin.Text(id, plugin.controller->getParamNormalized(id));
        plugin.processor->getLatencySamples();
        if (round % 10 == 0) plugin.Restore(state);
        if (round % 10 == 5) plugin.State();
    }
    audio.join();
    EXPECT_TRUE(bounded);
}

}  // namespace
