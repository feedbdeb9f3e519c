// The preset library through CLAP's preset interfaces, as a host's indexer
// and browser use them: the preset-discovery factory and its provider (the
// declarations, the crawl of the factory library and of user files), and
// the plug-in's preset-load extension (by load key and by path, what it
// tells the host, and the refusals that leave the settings as they were),
// against the VST module loading the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "clap_preset_indexer.h"
#include "clap_test_host.h"
#include "effect/state_slots.h"
#include "presets/preset_library.h"
#include "vst_reference.h"

namespace {

using namespace claptest;
namespace fs = std::filesystem;

using Report = TestHost::PresetReport;

std::vector<unsigned char> Bytes(const presets::State& state) { return {state.begin(), state.end()}; }

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32
constexpr char kDataHome[] = "APPDATA";
#else
constexpr char kDataHome[] = "XDG_DATA_HOME";
#endif

// The environment as the system's user folder reads it; an empty value
// unsets the variable.
void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
#endif
}

// A user preset folder of the test's own (the system's data folder pointed
// at a fresh one, and back where it was afterwards), with the files a player's folder may hold: a preset the
// player saved, one cut short, one of another plug-in.
class UserFiles {
public:
    UserFiles() {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root_ = fs::temp_directory_path() / ("brumhold-clap-presets-" + std::to_string(stamp));
        fs::create_directories(root_);
        const char* was = std::getenv(kDataHome);
        was_ = was ? was : "";
        SetVariable(kDataHome, Utf8(root_));
        folder = presets::UserFolder();
        saved.name = "Warm Crunch";
        saved.state = presets::FindByName("Classic Crunch").value().state;
        saved.state[40] ^= 0x01;  // a slot's value a little off the factory preset's
        std::string error;
        EXPECT_TRUE(presets::SaveUser(saved.name, saved.state, error, folder)) << error;
        const std::vector<unsigned char> whole = presets::EncodeProgram(saved);
        Write("Cut Short.fxp", {whole.begin(), whole.begin() + 100});
        std::vector<unsigned char> foreign = whole;
        foreign[19] ^= 0x5a;  // another plug-in's id
        Write("Other Plugin.fxp", foreign);
    }
    ~UserFiles() {
        SetVariable(kDataHome, was_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    UserFiles(const UserFiles&) = delete;
    UserFiles& operator=(const UserFiles&) = delete;

    std::string Path(const std::string& file) const { return Utf8(folder / fs::path(std::u8string(file.begin(), file.end()))); }

    fs::path folder;
    presets::Program saved;

private:
    void Write(const std::string& file, const std::vector<unsigned char>& bytes) {
        std::ofstream out(folder / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path root_;
    std::string was_;
};

std::string PluginId() {
    const clap_plugin_factory_t* factory = ClapModule::Shared().Factory();
    return factory ? factory->get_plugin_descriptor(factory, 0)->id : "";
}

bool Load(ClapPlugin& clap, std::uint32_t kind, const char* location, const char* key) {
    return clap.PresetLoad()->from_location(clap.Plugin(), kind, location, key);
}

TEST(ClapPresetDiscovery, OneProviderUnderTheFactoryIdAndItsDraftId) {
    const clap_preset_discovery_factory_t* factory = Indexer::Factory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(Indexer::Factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT), factory);
    EXPECT_EQ(Indexer::Factory("clap.preset-discovery-factory/3"), nullptr);
    ASSERT_EQ(factory->count(factory), 1u);
    const clap_preset_discovery_provider_descriptor_t* descriptor = factory->get_descriptor(factory, 0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_TRUE(clap_version_is_compatible(descriptor->clap_version));
    EXPECT_STREQ(descriptor->id, "ostrik.brumhold.presets");
    EXPECT_STREQ(descriptor->name, "Brumhold presets");
    EXPECT_STREQ(descriptor->vendor, "ostrik");
    EXPECT_EQ(factory->get_descriptor(factory, 1), nullptr);

    Indexer indexer;
    EXPECT_EQ(factory->create(factory, indexer.Record(), "ostrik.brumhold.other"), nullptr);
    EXPECT_EQ(factory->create(factory, indexer.Record(), nullptr), nullptr);
    EXPECT_EQ(factory->create(factory, nullptr, descriptor->id), nullptr);
    // Made, it calls nothing of the indexer until its init.
    const clap_preset_discovery_provider_t* provider = factory->create(factory, indexer.Record(), descriptor->id);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->desc, descriptor);
    EXPECT_TRUE(indexer.filetypes.empty() && indexer.locations.empty());
    EXPECT_EQ(provider->get_extension(provider, "clap.anything"), nullptr);
    provider->destroy(provider);
}

TEST(ClapPresetDiscovery, DeclaresTheFileTypeTheFactoryLibraryAndTheUserFolder) {
    UserFiles user;
    Indexer indexer;
    ASSERT_TRUE(indexer.Start());
    using Type = std::pair<std::string, std::string>;
    EXPECT_EQ(indexer.filetypes, std::vector<Type>({{"Brumhold preset", "fxp"}}));
    ASSERT_EQ(indexer.locations.size(), 2u);
    const DeclaredLocation& factory = indexer.locations[0];
    EXPECT_EQ(factory.flags, std::uint32_t{CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT});
    EXPECT_EQ(factory.kind, std::uint32_t{CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN});
    EXPECT_FALSE(factory.hasLocation);
    EXPECT_FALSE(factory.name.empty());
    const DeclaredLocation& folder = indexer.locations[1];
    EXPECT_EQ(folder.flags, std::uint32_t{CLAP_PRESET_DISCOVERY_IS_USER_CONTENT});
    EXPECT_EQ(folder.kind, std::uint32_t{CLAP_PRESET_DISCOVERY_LOCATION_FILE});
    EXPECT_EQ(folder.location, Utf8(user.folder));
    EXPECT_EQ(indexer.soundpacks, 0);
}

TEST(ClapPresetDiscovery, TheCrawlListsEveryFactoryPresetWithItsNameAndLoadKey) {
    Indexer indexer;
    ASSERT_TRUE(indexer.Start());
    const Metadata metadata = indexer.Read(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr);
    EXPECT_TRUE(metadata.result);
    EXPECT_TRUE(metadata.errors.empty());
    const std::vector<presets::Program>& factory = presets::Factory();
    ASSERT_GE(factory.size(), 12u);
    ASSERT_EQ(metadata.presets.size(), factory.size());
    using Id = std::pair<std::string, std::string>;
    for (std::size_t i = 0; i < factory.size(); ++i) {
        const FoundPreset& found = metadata.presets[i];
        SCOPED_TRACE(found.name);
        EXPECT_EQ(found.name, factory[i].name);  // in browsing order
        EXPECT_TRUE(found.hasKey);
        EXPECT_FALSE(found.key.empty());
        EXPECT_EQ(found.pluginIds, std::vector<Id>({{"clap", PluginId()}}));
        EXPECT_TRUE(found.flagsSet);
        EXPECT_EQ(found.flags, std::uint32_t{CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT});
        EXPECT_EQ(found.creators, std::vector<std::string>({"ostrik"}));
    }
    // A receiver that has seen enough stops the crawl.
    EXPECT_EQ(indexer.Read(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, 3).presets.size(), 3u);
}

TEST(ClapPresetDiscovery, UserFilesAreListedAndDamagedOrForeignOnesReported) {
    UserFiles user;
    Indexer indexer;
    ASSERT_TRUE(indexer.Start());
    const std::string saved = user.Path("Warm Crunch.fxp");
    const Metadata good = indexer.Read(CLAP_PRESET_DISCOVERY_LOCATION_FILE, saved.c_str());
    EXPECT_TRUE(good.result);
    EXPECT_TRUE(good.errors.empty());
    ASSERT_EQ(good.presets.size(), 1u);
    EXPECT_EQ(good.presets[0].name, "Warm Crunch");  // the file's name, as the user folder lists it
    EXPECT_FALSE(good.presets[0].hasKey);            // a file of one preset needs no key
    EXPECT_EQ(good.presets[0].pluginIds.size(), 1u);
    EXPECT_FALSE(good.presets[0].flagsSet);  // the location's flags hold
    EXPECT_TRUE(good.presets[0].creators.empty());  // the player's own, not the maker's

    const struct {
        std::uint32_t kind;
        std::string location;
        const char* named;  // what the message names
    } bad[] = {
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, user.Path("Cut Short.fxp"), "Cut Short.fxp"},
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, user.Path("Other Plugin.fxp"), "Other Plugin.fxp"},
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, user.Path("Missing.fxp"), "Missing.fxp"},
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, Utf8(user.folder), "presets"},
        {7, saved, ""},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.location);
        const Metadata metadata = indexer.Read(c.kind, c.location.c_str());
        EXPECT_FALSE(metadata.result);
        EXPECT_TRUE(metadata.presets.empty());
        ASSERT_EQ(metadata.errors.size(), 1u);
        EXPECT_NE(metadata.errors[0].find(c.named), std::string::npos) << metadata.errors[0];
    }
    const Metadata none = indexer.Read(CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr);
    EXPECT_FALSE(none.result);
    EXPECT_EQ(none.errors.size(), 1u);
}

// Each key the crawl lists loads its preset: the state is the preset's, the
// host hears of the load and rescans the parameters, and the sound is the
// VST module's with the same state.
TEST(ClapPresetLoad, EveryListedKeyLoadsItsPresetAndSoundsAsTheVstModuleWithItsState) {
    Indexer indexer;
    ASSERT_TRUE(indexer.Start());
    const Metadata listed = indexer.Read(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr);
    ASSERT_EQ(listed.presets.size(), presets::Factory().size());
    const TestSignal signal(2048);
    for (std::size_t i = 0; i < listed.presets.size(); ++i) {
        const FoundPreset& found = listed.presets[i];
        const presets::Program& program = presets::Factory()[i];
        SCOPED_TRACE(found.name);
        TestHost host;
        ClapPlugin clap(host);
        VstReference vst;
        ASSERT_TRUE(clap.Ready() && vst.Ready());
        ASSERT_NE(clap.PresetLoad(), nullptr);
        ASSERT_TRUE(clap.Activate());
        ASSERT_TRUE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, found.key.c_str()));
        EXPECT_EQ(clap.SavedState(), Bytes(program.state));
        EXPECT_EQ(host.presetReports,
                  std::vector<Report>({{false, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "(null)", found.key, ""}}));
        EXPECT_EQ(host.rescans, 1);
        EXPECT_TRUE(host.lastRescan & CLAP_PARAM_RESCAN_VALUES);
        EXPECT_TRUE(host.lastRescan & CLAP_PARAM_RESCAN_TEXT);
        for (const Control& control : kControls)
            EXPECT_EQ(clap.Value(static_cast<clap_id>(control.slider)), state_slots::Value(program.state, control.slider))
                << control.name;
        vst.Plugin().SetChunk(Bytes(program.state), false);
        EXPECT_EQ(clap.Run(signal.left, signal.right, 256), vst.Run(signal.left, signal.right, 256));
    }
}

// The player's rig, set before a preset is loaded: Oversample 2x, Quality
// High, Input -6 dB.
constexpr std::pair<int, double> kRig[] = {{kOversampleSlider, 1}, {kQualitySlider, 1}, {kInputSlider, -6}};

// A preset, by its key or as a file, sets the sound and keeps the rig as the
// player set it; a state restore sets the rig the state holds.
TEST(ClapPresetLoad, APresetKeepsTheRigAndAStateRestoreSetsIt) {
    UserFiles user;
    const presets::Program lead = presets::FindByName("Lead").value();
    presets::State expected = lead.state;
    for (auto [slider, value] : kRig) state_slots::SetValue(expected, slider, value);
    struct Way {
        std::uint32_t kind;
        std::string location, key;
    };
    const fs::path file = user.folder / "Lead Copy.fxp";
    std::string error;
    ASSERT_TRUE(presets::SaveUser("Lead Copy", lead.state, error, user.folder)) << error;
    for (const Way& way : {Way{CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "", lead.name},
                           Way{CLAP_PRESET_DISCOVERY_LOCATION_FILE, Utf8(file), ""}}) {
        SCOPED_TRACE(way.kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE ? "a file" : "a key");
        TestHost host;
        ClapPlugin clap(host);
        ASSERT_TRUE(clap.Ready() && clap.Activate());
        for (auto [slider, value] : kRig) clap.Set(static_cast<clap_id>(slider), value);
        InputEvents none;
        OutputEvents sent;
        ASSERT_TRUE(Load(clap, way.kind, way.location.empty() ? nullptr : way.location.c_str(),
                         way.key.empty() ? nullptr : way.key.c_str()));
        EXPECT_EQ(clap.SavedState(), Bytes(expected));
        for (const Control& control : kControls)
            EXPECT_EQ(clap.Value(static_cast<clap_id>(control.slider)), state_slots::Value(expected, control.slider))
                << control.name;
        // The host hears of the sound's changes, none of the rig's.
        clap.Flush(none, &sent);
        for (const SentEvent& event : sent.events)
            EXPECT_FALSE(state_slots::IsRig(static_cast<int>(event.param))) << event.param;

        // A state restore is the whole state, the rig's values with it.
        presets::State other = presets::Factory()[2].state;
        for (auto [slider, value] : {std::pair{kOversampleSlider, 2.0}, {kQualitySlider, 0.0}, {kInputSlider, 3.0}})
            state_slots::SetValue(other, slider, value);
        ByteStreams stream;
        stream.bytes = Bytes(other);
        ASSERT_TRUE(clap.State()->load(clap.Plugin(), stream.In()));
        EXPECT_EQ(clap.SavedState(), Bytes(other));
    }
}

// A loaded preset's changed values go to the host as gestures, one per
// parameter, with the next flush or process call the host is asked for, and
// the host's state is marked changed: a host without the params extension
// learns them only so. It is asked to process (also while inactive, when it
// activates the plug-in first), one with the extension to flush.
TEST(ClapPresetLoad, ALoadedPresetsValuesReachHostsWithAndWithoutTheParamsExtension) {
    const presets::Program program = presets::FindByName("High Gain").value();  // a copy: the optional is a temporary
    float zeros[64] = {}, out0[64], out1[64];
    float* in[2] = {zeros, zeros};
    float* out[2] = {out0, out1};
    for (const bool params : {true, false})
        for (const bool active : {false, true}) {
            SCOPED_TRACE(std::string(params ? "params" : "no params") + (active ? ", active" : ", inactive"));
            TestHost host(params);
            ClapPlugin clap(host);
            ASSERT_TRUE(clap.Ready());
            ASSERT_TRUE(!active || clap.Activate());
            std::vector<SentEvent> expected;
            for (const Control& control : kControls) {
                const auto id = static_cast<clap_id>(control.slider);
                const double value = state_slots::Value(program.state, control.slider);
                if (clap.Value(id) == value) continue;
                expected.push_back({CLAP_EVENT_PARAM_GESTURE_BEGIN, id, 0});
                expected.push_back({CLAP_EVENT_PARAM_VALUE, id, value});
                expected.push_back({CLAP_EVENT_PARAM_GESTURE_END, id, 0});
            }
            ASSERT_GE(expected.size(), 9u);
            ASSERT_TRUE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, program.name.c_str()));
            EXPECT_EQ(host.dirtyMarks, 1);
            EXPECT_EQ(host.flushRequests > 0, params);
            EXPECT_EQ(host.processRequests > 0, !params);
            OutputEvents sent, again;
            if (params && !active) {
                InputEvents none;
                clap.Flush(none, &sent);
                clap.Flush(none, &again);
            } else {
                ASSERT_TRUE(active || clap.Activate());  // the host answers the request
                clap.Process(in, out, 64, nullptr, &sent);
                clap.Process(in, out, 64, nullptr, &again);
            }
            EXPECT_EQ(sent.events, expected);
            EXPECT_TRUE(again.events.empty());  // each once
        }
}

// A host that neither flushes nor processes for a long while: the edits
// overflow the queue, and once it processes again it still ends with every
// value in force, taken over calls whose lists take a few events each.
TEST(ClapPresetLoad, ValuesDroppedOnAFullQueueAreResentWhole) {
    const std::vector<presets::Program>& factory = presets::Factory();
    const presets::Program &a = factory[0], &b = factory[1], &last = factory.back();
    ASSERT_TRUE(std::any_of(kControls.begin(), kControls.end(), [&](const Control& control) {
        const double value = state_slots::Value(last.state, control.slider);
        return value != state_slots::Value(a.state, control.slider) && value != state_slots::Value(b.state, control.slider);
    }));
    TestHost host(false);
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready());
    for (int round = 0; round < 400; ++round)
        ASSERT_TRUE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, (round % 2 ? b : a).name.c_str()));
    ASSERT_TRUE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, last.name.c_str()));

    ASSERT_TRUE(clap.Activate());
    float zeros[64] = {}, out0[64], out1[64];
    float* in[2] = {zeros, zeros};
    float* out[2] = {out0, out1};
    std::map<clap_id, double> heard;
    for (int call = 0; call < 10000; ++call) {
        OutputEvents sent;
        sent.room = 7;
        clap.Process(in, out, 64, nullptr, &sent);
        if (sent.events.empty()) break;
        for (const SentEvent& event : sent.events)
            if (event.type == CLAP_EVENT_PARAM_VALUE) heard[event.param] = event.value;
    }
    for (const Control& control : kControls)
        EXPECT_EQ(heard[static_cast<clap_id>(control.slider)], state_slots::Value(last.state, control.slider))
            << control.name;
}

TEST(ClapPresetLoad, AFileByItsPathInTheUserFolderOrElsewhere) {
    UserFiles user;
    Indexer indexer;
    ASSERT_TRUE(indexer.Start());
    // Where the host found it: the declared folder, and the file in it.
    ASSERT_EQ(indexer.locations.size(), 2u);
    const std::string path = Utf8(fs::path(std::u8string(indexer.locations[1].location.begin(),
                                                         indexer.locations[1].location.end())) /
                                  "Warm Crunch.fxp");
    TestHost host;
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready());
    ASSERT_TRUE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.c_str(), nullptr));
    EXPECT_EQ(clap.SavedState(), Bytes(user.saved.state));
    EXPECT_EQ(host.presetReports,
              std::vector<Report>({{false, CLAP_PRESET_DISCOVERY_LOCATION_FILE, path, "(null)", ""}}));
    EXPECT_EQ(host.rescans, 1);

    // A program file anywhere, say one a host keeps with a project, loads
    // as well; a load key beside a path means nothing.
    const fs::path elsewhere = user.folder.parent_path() / "kept with a project.fxp";
    presets::Program lead = presets::FindByName("Lead").value();
    const std::vector<unsigned char> bytes = presets::EncodeProgram(lead);
    std::ofstream(elsewhere, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    host.presetReports.clear();
    ASSERT_TRUE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_FILE, Utf8(elsewhere).c_str(), "Clean"));
    EXPECT_EQ(clap.SavedState(), Bytes(lead.state));
    ASSERT_EQ(host.presetReports.size(), 1u);
    EXPECT_FALSE(host.presetReports[0].error);
    EXPECT_EQ(host.presetReports[0].key, "(null)");
}

// A key that names no factory preset, a file damaged, foreign, missing or
// no file, a location of no kind: refused, the host told what and why, the
// settings as they were, no rescan.
TEST(ClapPresetLoad, WhatFindsNoPresetIsReportedAndTheSettingsStay) {
    UserFiles user;
    TestHost host;
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready());
    clap.Set(static_cast<clap_id>(kControls[2].slider), 0.37);
    const std::vector<unsigned char> before = clap.SavedState();
    ASSERT_EQ(before.size(), 260u);
    const std::string cut = user.Path("Cut Short.fxp"), foreign = user.Path("Other Plugin.fxp"),
                      missing = user.Path("Missing.fxp"), folder = Utf8(user.folder);
    const struct {
        std::uint32_t kind;
        const char* location;
        const char* key;
        const char* named;  // what the message names
    } cases[] = {
        {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "No Such Preset", "No Such Preset"},
        {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "", ""},
        {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr, ""},
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, cut.c_str(), nullptr, "Cut Short.fxp"},
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, foreign.c_str(), nullptr, "Other Plugin.fxp"},
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, missing.c_str(), nullptr, "Missing.fxp"},
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, folder.c_str(), nullptr, "presets"},
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr, "Lead", ""},
        {7, nullptr, "Lead", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.location ? c.location : "(null)") + " " + (c.key ? c.key : "(null)"));
        host.presetReports.clear();
        host.rescans = 0;
        EXPECT_FALSE(Load(clap, c.kind, c.location, c.key));
        EXPECT_EQ(clap.SavedState(), before);
        EXPECT_EQ(host.rescans, 0);
        EXPECT_EQ(host.dirtyMarks, 0);
        ASSERT_EQ(host.presetReports.size(), 1u);
        const Report& report = host.presetReports[0];
        EXPECT_EQ(report,
                  (Report{true, c.kind, c.location ? c.location : "(null)", c.key ? c.key : "(null)", report.message}));
        EXPECT_FALSE(report.message.empty());
        EXPECT_NE(report.message.find(c.named), std::string::npos) << report.message;
    }
}

TEST(ClapPresetLoad, HostsOfTheDraftIdOrNoneAndCallsOffTheMainThread) {
    {
        TestHost host;
        host.presetLoad = TestHost::PresetLoad::kDraft;
        ClapPlugin clap(host);
        ASSERT_TRUE(clap.Ready());
        EXPECT_EQ(clap.Extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD_COMPAT), clap.PresetLoad());
        EXPECT_TRUE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Lead"));
        EXPECT_FALSE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Nothing"));
        ASSERT_EQ(host.presetReports.size(), 2u);
        EXPECT_FALSE(host.presetReports[0].error);
        EXPECT_TRUE(host.presetReports[1].error);
    }
    {
        TestHost host;
        host.presetLoad = TestHost::PresetLoad::kNone;
        ClapPlugin clap(host);
        ASSERT_TRUE(clap.Ready());
        EXPECT_TRUE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Lead"));
        EXPECT_EQ(clap.SavedState(), Bytes(presets::FindByName("Lead").value().state));
        EXPECT_FALSE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Nothing"));
        EXPECT_EQ(host.rescans, 1);
    }
    {
        TestHost host;
        ClapPlugin clap(host);
        ASSERT_TRUE(clap.Ready());
        const std::vector<unsigned char> before = clap.SavedState();
        host.claimMainThread = false;
        EXPECT_FALSE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Lead"));
        host.claimMainThread = true;
        EXPECT_EQ(clap.SavedState(), before);
        EXPECT_TRUE(host.presetReports.empty());
        EXPECT_EQ(host.rescans, 0);
        EXPECT_FALSE(clap.PresetLoad()->from_location(nullptr, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Lead"));
    }
}

// Presets loaded on the main thread while the audio thread processes, as a
// host loads them during playback (a latency change asks for a restart).
TEST(ClapPresetLoad, WhileTheAudioThreadProcesses) {
    TestHost host;
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready() && clap.Activate());
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        const TestSignal signal(256);
        std::vector<float> o0(256), o1(256);
        float* in[2] = {const_cast<float*>(signal.left.data()), const_cast<float*>(signal.right.data())};
        float* out[2] = {o0.data(), o1.data()};
        for (int b = 0; !stop.load() || b < 50; ++b) {
            clap.Process(in, out, 256);
            blocks.fetch_add(1);
        }
    });
    const std::vector<presets::Program>& factory = presets::Factory();
    for (int round = 0; round < 100; ++round) {
        const presets::Program& program = factory[static_cast<std::size_t>(round) % factory.size()];
        EXPECT_TRUE(Load(clap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, program.name.c_str()));
        EXPECT_EQ(clap.SavedState(), Bytes(program.state));
    }
    stop.store(true);
    audio.join();
    EXPECT_GE(blocks.load(), 50);
}

}  // namespace
