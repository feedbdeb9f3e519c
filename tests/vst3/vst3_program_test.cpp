// The preset library through the VST 3 plug-in's program list, as a host
// browses and chooses programs: the root unit's list holds the factory
// presets (then the user's), the program-change parameter loads one from
// the host's thread and from the audio thread's queue, the result is the
// preset's state and sounds as the VST module does with that state, and the
// host is told to re-read the parameters.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "effect/controls.h"
#include "effect/state_slots.h"
#include "platform/vst3/units.h"
#include "presets/preset_library.h"
#include "vst3_test_host.h"

namespace {

using vst3test::Output;
using vst3test::TestSignal;
using vst3test::Vst2Reference;
using vst3test::Vst3Plugin;

constexpr vst3::ParamID kProgram = 1001;
constexpr std::int32_t kEffectParameters = 19;  // then bypass, then the program change

std::string Ascii(const char16_t* text) {
    std::string ascii;
    for (; *text; ++text) ascii.push_back(static_cast<char>(*text));
    return ascii;
}

// A user preset folder of the test's own, empty or with the files given.
class UserFolder {
public:
    UserFolder() {
        root_ = std::filesystem::temp_directory_path() /
                ("brumhold_vst3_programs_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
#ifdef _WIN32
        _putenv_s("APPDATA", root_.string().c_str());
#else
        setenv("XDG_DATA_HOME", root_.string().c_str(), 1);
#endif
    }
    ~UserFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path presets() const { return presets::UserFolder(); }

private:
    std::filesystem::path root_;
};

// The factory presets as the .fxp files in the source tree hold them, in
// the library's order.
std::vector<presets::Program> FactoryFiles() {
    std::vector<presets::Program> files;
    std::ifstream order(std::string(BRUMHOLD_SOURCE_DIR) + "/presets/library.txt");
    for (std::string stem; std::getline(order, stem);) {
        if (stem.empty()) continue;
        presets::Program program;
        std::string error;
        EXPECT_TRUE(presets::ReadProgramFile(std::string(BRUMHOLD_SOURCE_DIR) + "/presets/" + stem + ".fxp", program,
                                             error))
            << error;
        files.push_back(program);
    }
    return files;
}

vst3::IUnitInfo* UnitsOf(Vst3Plugin& plugin) {
    void* object = nullptr;
    if (plugin.component->queryInterface(vst3::kIUnitInfoIid.bytes, &object) != vst3::kResultOk) return nullptr;
    return static_cast<vst3::IUnitInfo*>(object);
}

double ProgramValue(std::size_t index, std::size_t count) {
    return static_cast<double>(index) / static_cast<double>(count - 1);
}

std::vector<unsigned char> Bytes(const presets::State& state) { return {state.begin(), state.end()}; }

// The host's next call on its own thread after a program change: here it
// sets the bypass to the value it has.
void NextHostCall(Vst3Plugin& plugin) {
    constexpr vst3::ParamID kBypass = 1000;
    ASSERT_EQ(plugin.controller->setParamNormalized(kBypass, plugin.controller->getParamNormalized(kBypass)),
              vst3::kResultOk);
}

TEST(Vst3Programs, TheRootUnitListsTheFactoryLibraryAndTheProgramParameterChoosesIn) {
    UserFolder folder;
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    vst3::IUnitInfo* units = UnitsOf(plugin);
    ASSERT_NE(units, nullptr);
    const std::vector<presets::Program>& factory = presets::Factory();
    ASSERT_GE(factory.size(), 12u);

    ASSERT_EQ(units->getUnitCount(), 1);
    vst3::UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(0, unit), vst3::kResultOk);
    EXPECT_EQ(unit.id, vst3::kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, vst3::kNoParentUnitId);
    EXPECT_EQ(units->getUnitInfo(1, unit), vst3::kInvalidArgument);
    ASSERT_EQ(units->getProgramListCount(), 1);
    vst3::ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), vst3::kResultOk);
    ASSERT_EQ(units->getUnitInfo(0, unit), vst3::kResultOk);
    EXPECT_EQ(unit.programListId, list.id);
    EXPECT_EQ(list.programCount, static_cast<vst3::int32>(factory.size()));
    EXPECT_EQ(units->getProgramListInfo(1, list), vst3::kInvalidArgument);

    // The program-change parameter, after the effect's and bypass.
    ASSERT_EQ(plugin.controller->getParameterCount(), kEffectParameters + 2);
    vst3::ParameterInfo info{};
    ASSERT_EQ(plugin.controller->getParameterInfo(kEffectParameters + 1, info), vst3::kResultOk);
    EXPECT_EQ(info.id, kProgram);
    EXPECT_TRUE(info.flags & vst3::ParameterInfo::kIsProgramChange);
    EXPECT_TRUE(info.flags & vst3::ParameterInfo::kIsList);
    EXPECT_EQ(info.stepCount, list.programCount - 1);
    EXPECT_EQ(info.unitId, vst3::kRootUnitId);

    // Names in the library's order, also as the parameter's value texts,
    // and each text back to its value.
    vst3::String128 name{};
    for (std::size_t i = 0; i < factory.size(); ++i) {
        const auto index = static_cast<vst3::int32>(i);
        ASSERT_EQ(units->getProgramName(list.id, index, name), vst3::kResultOk);
        EXPECT_EQ(Ascii(name), factory[i].name);
        const double value = ProgramValue(i, factory.size());
        EXPECT_EQ(plugin.Text(kProgram, value), factory[i].name);
        vst3::String128 typed{};
        for (std::size_t c = 0; c < factory[i].name.size(); ++c) typed[c] = static_cast<char16_t>(factory[i].name[c]);
        vst3::ParamValue back = -1.0;
        EXPECT_EQ(plugin.controller->getParamValueByString(kProgram, typed, back), vst3::kResultOk);
        EXPECT_DOUBLE_EQ(back, value);
        EXPECT_EQ(plugin.controller->normalizedParamToPlain(kProgram, value), static_cast<double>(i));
        EXPECT_DOUBLE_EQ(plugin.controller->plainParamToNormalized(kProgram, static_cast<double>(i)), value);
    }
    // Out of the list: no name, and a choice that changes nothing.
    EXPECT_EQ(units->getProgramName(list.id, -1, name), vst3::kInvalidArgument);
    EXPECT_EQ(units->getProgramName(list.id, list.programCount, name), vst3::kInvalidArgument);
    EXPECT_EQ(units->getProgramName(list.id + 1, 0, name), vst3::kInvalidArgument);
    EXPECT_EQ(units->getProgramName(list.id, 0, nullptr), vst3::kInvalidArgument);
    const std::vector<unsigned char> before = plugin.State();
    EXPECT_EQ(plugin.controller->setParamNormalized(kProgram, std::nan("")), vst3::kInvalidArgument);
    vst3::String128 unknown = u"No Such Preset";
    vst3::ParamValue ignored = 0.0;
    EXPECT_EQ(plugin.controller->getParamValueByString(kProgram, unknown, ignored), vst3::kResultFalse);
    EXPECT_EQ(plugin.State(), before);
    units->release();
}

// On the host's thread: each preset's state, its name shown, the host told,
// and the sound of the VST module that loaded the same .fxp file's state.
TEST(Vst3Programs, ChoosingOneOnTheHostsThreadLoadsThePreset) {
    UserFolder folder;
    const std::vector<presets::Program> files = FactoryFiles();
    const std::vector<presets::Program>& factory = presets::Factory();
    ASSERT_EQ(files.size(), factory.size());
    const TestSignal signal(4000);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].name, factory[i].name);
        Vst3Plugin plugin;
        Vst2Reference reference;
        ASSERT_TRUE(plugin.Ready() && reference.Ready());
        const vst3::uint32 latencyBefore = plugin.processor->getLatencySamples();
        ASSERT_EQ(plugin.controller->setParamNormalized(kProgram, ProgramValue(i, files.size())), vst3::kResultOk);
        EXPECT_EQ(plugin.Chunk(), Bytes(files[i].state)) << files[i].name;
        // Told at the host's next call, not from inside its program change.
        EXPECT_EQ(plugin.handler.Restarts(vst3::kParamValuesChanged), 0) << files[i].name;
        EXPECT_EQ(plugin.handler.Restarts(vst3::kLatencyChanged), 0) << files[i].name;
        NextHostCall(plugin);
        EXPECT_EQ(plugin.handler.Restarts(vst3::kParamValuesChanged), 1) << files[i].name;
        // With the latency change the preset makes, if any.
        reference.Plugin().SetChunk(Bytes(files[i].state), false);
        const bool latencyMoved = plugin.processor->getLatencySamples() != latencyBefore;
        EXPECT_EQ(plugin.handler.Restarts(vst3::kLatencyChanged), latencyMoved ? 1 : 0)
            << files[i].name << ": " << latencyBefore << " to " << plugin.processor->getLatencySamples();
        EXPECT_EQ(plugin.processor->getLatencySamples(), static_cast<vst3::uint32>(reference.Plugin().Effect()->initialDelay));
        EXPECT_DOUBLE_EQ(plugin.controller->getParamNormalized(kProgram), ProgramValue(i, files.size()));
        EXPECT_EQ(plugin.Text(kProgram, plugin.controller->getParamNormalized(kProgram)), files[i].name);
        // The parameters the host re-reads are the preset's.
        for (std::int32_t p = 0; p < kEffectParameters; ++p)
            EXPECT_FLOAT_EQ(static_cast<float>(plugin.controller->getParamNormalized(static_cast<vst3::ParamID>(p))),
                            reference.Plugin().GetParameter(p));
        plugin.Start();
        reference.Plugin().Resume();
        const Output ours = plugin.Run(signal.left, signal.right, 512);
        const Output expected = reference.Run(signal.left, signal.right, 512, false);
        EXPECT_EQ(ours, expected) << files[i].name;
        // The same program again changes nothing.
        ASSERT_EQ(plugin.controller->setParamNormalized(kProgram, ProgramValue(i, files.size())), vst3::kResultOk);
        NextHostCall(plugin);
        EXPECT_EQ(plugin.handler.Restarts(vst3::kParamValuesChanged), 1);
    }
}

// From the audio thread's queue: the preset's values at the point, the rest
// (the name, the host's notice) at the host's next call on its own thread.
TEST(Vst3Programs, ChoosingOneFromTheQueueLoadsItOnTheAudioThread) {
    UserFolder folder;
    const std::vector<presets::Program>& factory = presets::Factory();
    const TestSignal signal(4096);
    for (bool doubles : {false, true}) {
        for (std::size_t i : {std::size_t{3}, factory.size() - 1}) {
            Vst3Plugin plugin(48000.0, 512, doubles);
            Vst2Reference reference(48000.0f, 512);
            ASSERT_TRUE(plugin.Ready() && reference.Ready());
            plugin.Start();
            reference.Plugin().Resume();
            // The module's state restored before the block that the point begins.
            const Output first = plugin.Run(signal.left, signal.right, 512,
                                            {{1024, {{kProgram, {0, ProgramValue(i, factory.size())}}}}});
            std::vector<double> head_l(signal.left.begin(), signal.left.begin() + 1024);
            std::vector<double> head_r(signal.right.begin(), signal.right.begin() + 1024);
            std::vector<double> tail_l(signal.left.begin() + 1024, signal.left.end());
            std::vector<double> tail_r(signal.right.begin() + 1024, signal.right.end());
            Output expected = reference.Run(head_l, head_r, 512, doubles);
            reference.Plugin().SetChunk(Bytes(factory[i].state), false);
            const Output rest = reference.Run(tail_l, tail_r, 512, doubles);
            expected.insert(expected.end(), rest.begin(), rest.end());
            EXPECT_EQ(first, expected) << factory[i].name << (doubles ? ", doubles" : ", floats");
            EXPECT_EQ(plugin.Chunk(), Bytes(factory[i].state));
            EXPECT_DOUBLE_EQ(plugin.controller->getParamNormalized(kProgram), ProgramValue(i, factory.size()));
            // Nothing is told from the audio thread; the host's next call finishes it.
            EXPECT_EQ(plugin.handler.Restarts(vst3::kParamValuesChanged), 0);
            // The host's own program change (the same program) tells nothing;
            // its next other call does.
            ASSERT_EQ(plugin.controller->setParamNormalized(kProgram, ProgramValue(i, factory.size())), vst3::kResultOk);
            EXPECT_EQ(plugin.handler.Restarts(vst3::kParamValuesChanged), 0);
            NextHostCall(plugin);
            EXPECT_EQ(plugin.handler.Restarts(vst3::kParamValuesChanged), 1);
            EXPECT_EQ(plugin.Chunk(), Bytes(factory[i].state));
        }
    }
}

// The usable user presets follow the factory's; a damaged file is not offered.
TEST(Vst3Programs, UsableUserPresetsFollowTheFactoryLibrary) {
    UserFolder folder;
    presets::State state = presets::Factory()[2].state;
    state[8] ^= 0x01;  // a slightly different gain
    std::string error;
    ASSERT_TRUE(presets::SaveUser("My Tone", state, error)) << error;
    std::ofstream(folder.presets() / "Broken.fxp") << "not a preset";
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    vst3::IUnitInfo* units = UnitsOf(plugin);
    ASSERT_NE(units, nullptr);
    vst3::ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), vst3::kResultOk);
    const auto count = static_cast<std::size_t>(list.programCount);
    ASSERT_EQ(count, presets::Factory().size() + 1);
    vst3::String128 name{};
    ASSERT_EQ(units->getProgramName(list.id, list.programCount - 1, name), vst3::kResultOk);
    EXPECT_EQ(Ascii(name), "My Tone");
    ASSERT_EQ(plugin.controller->setParamNormalized(kProgram, 1.0), vst3::kResultOk);
    EXPECT_EQ(plugin.Chunk(), Bytes(state));
    EXPECT_EQ(plugin.Text(kProgram, plugin.controller->getParamNormalized(kProgram)), "My Tone");
    units->release();
}

// A chosen program stays exactly the program's when the host sends each
// parameter back as the 32-bit normalised value it read, on its own thread
// or in the queue: also values off the parameters' grids, as a user preset
// made in another format may hold them.
TEST(Vst3Programs, TheHostsValuesSentBackLeaveTheProgramUnchanged) {
    UserFolder folder;
    presets::State offGrid = presets::Factory()[11].state;
    // Slots 1, 3, 6 and 9: cutoff, gain, bass and output, between grid points.
    for (auto [slot, value] : {std::pair{1, 62.000004}, {3, 0.4004}, {6, 0.553}, {9, -4.3}})
        presets::SetStateSlot(offGrid, slot, value);
    std::string error;
    ASSERT_TRUE(presets::SaveUser("Off Grid", offGrid, error)) << error;
    const std::size_t count = presets::Factory().size() + 1;
    const std::size_t programs[] = {3, 11, count - 1};
    for (bool queued : {false, true}) {
        for (std::size_t program : programs) {
            Vst3Plugin plugin;
            ASSERT_TRUE(plugin.Ready());
            plugin.Start();
            const std::vector<unsigned char> chosen =
                program == count - 1 ? Bytes(offGrid) : Bytes(presets::Factory()[program].state);
            ASSERT_EQ(plugin.controller->setParamNormalized(kProgram, static_cast<float>(ProgramValue(program, count))),
                      vst3::kResultOk);
            NextHostCall(plugin);
            ASSERT_EQ(plugin.Chunk(), chosen);
            vst3test::BlockChanges back{0, {}};
            for (vst3::ParamID id = 0; id < kEffectParameters; ++id) {
                const float value = static_cast<float>(plugin.controller->getParamNormalized(id));
                if (queued) {
                    back.points.push_back({id, {0, value}});
                } else {
                    ASSERT_EQ(plugin.controller->setParamNormalized(id, value), vst3::kResultOk);
                }
            }
            const TestSignal signal(256);
            plugin.Run(signal.left, signal.right, 256, {back});
            EXPECT_EQ(plugin.Chunk(), chosen) << program << (queued ? ", queued" : ", host thread");
        }
    }
}

// After a state restore the parameter shows the program whose state it is,
// and stays where it was for a state that is no program's.
TEST(Vst3Programs, AStateRestoreShowsTheProgramItIs) {
    UserFolder folder;
    const std::vector<presets::Program>& factory = presets::Factory();
    Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    ASSERT_EQ(plugin.Restore(Bytes(factory[5].state)), vst3::kResultOk);
    EXPECT_EQ(plugin.Text(kProgram, plugin.controller->getParamNormalized(kProgram)), factory[5].name);
    presets::State changed = factory[7].state;
    changed[8] ^= 0x01;
    ASSERT_EQ(plugin.Restore(Bytes(changed)), vst3::kResultOk);
    EXPECT_EQ(plugin.Text(kProgram, plugin.controller->getParamNormalized(kProgram)), factory[5].name);
    EXPECT_EQ(plugin.Chunk(), Bytes(changed));
    // The program shown is chosen again: the player's state is kept.
    ASSERT_EQ(plugin.controller->setParamNormalized(kProgram, ProgramValue(5, factory.size())), vst3::kResultOk);
    EXPECT_EQ(plugin.Chunk(), Bytes(changed));
    // Another one loads.
    ASSERT_EQ(plugin.controller->setParamNormalized(kProgram, ProgramValue(7, factory.size())), vst3::kResultOk);
    EXPECT_EQ(plugin.Chunk(), Bytes(factory[7].state));
}

// The player's rig, set as host parameters before a program is chosen:
// Oversample 2x, Quality High, Input -6 dB.
struct RigSetting {
    vst3::ParamID id;
    int slider;
    double normalized, value;
};
constexpr RigSetting kRig[] = {
    {9, kOversampleSlider, 1.0 / 3, 1}, {10, kQualitySlider, 1, 1}, {11, kInputSlider, 0.375, -6}};

// A program chosen on the host's thread or from the queue sets the sound
// and keeps the rig; a state restore sets the rig it holds, and the program
// shown is the one whose sound it is.
TEST(Vst3Programs, AProgramKeepsTheRigAndAStateRestoreSetsIt) {
    UserFolder folder;
    const std::vector<presets::Program>& factory = presets::Factory();
    const std::size_t chosen = 4, restored = 7;
    presets::State expected = factory[chosen].state;
    for (const RigSetting& r : kRig) state_slots::SetValue(expected, r.slider, r.value);
    presets::State other = factory[restored].state;
    for (auto [slider, value] : {std::pair{kOversampleSlider, 2.0}, {kQualitySlider, 0.0}, {kInputSlider, 3.0}})
        state_slots::SetValue(other, slider, value);
    const TestSignal signal(512);
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "from the queue" : "on the host's thread");
        Vst3Plugin plugin;
        ASSERT_TRUE(plugin.Ready());
        plugin.Start();
        for (const RigSetting& r : kRig)
            ASSERT_EQ(plugin.controller->setParamNormalized(r.id, r.normalized), vst3::kResultOk);
        const double program = ProgramValue(chosen, factory.size());
        if (queued)
            plugin.Run(signal.left, signal.right, 256, {{0, {{kProgram, {0, program}}}}});
        else
            ASSERT_EQ(plugin.controller->setParamNormalized(kProgram, program), vst3::kResultOk);
        NextHostCall(plugin);
        EXPECT_EQ(plugin.Chunk(), Bytes(expected));
        for (const RigSetting& r : kRig) EXPECT_DOUBLE_EQ(plugin.controller->getParamNormalized(r.id), r.normalized);
        EXPECT_EQ(plugin.Text(kProgram, plugin.controller->getParamNormalized(kProgram)), factory[chosen].name);

        ASSERT_EQ(plugin.Restore(Bytes(other)), vst3::kResultOk);
        EXPECT_EQ(plugin.Chunk(), Bytes(other));
        EXPECT_EQ(plugin.Text(kProgram, plugin.controller->getParamNormalized(kProgram)), factory[restored].name);
    }
}

// Programs chosen from the queue while the host's thread chooses others,
// restores and saves states and reads the program's name.
TEST(Vst3Programs, TheHostsThreadAndTheAudioThreadChooseSafely) {
    UserFolder folder;
    const auto count = presets::Factory().size();
    Vst3Plugin plugin(48000.0, 128);
    ASSERT_TRUE(plugin.Ready());
    plugin.Start();
    const std::vector<unsigned char> state = plugin.State();
    std::atomic<bool> done{false};
    std::atomic<bool> bounded{true};
    std::thread audio([&] {
        const TestSignal signal(128);
        for (int block = 0; block < 300; ++block) {
            const Output out = plugin.Run(signal.left, signal.right, 128,
                                          {{0, {{kProgram, {block % 128, ProgramValue(block % count, count)}}}}});
            for (double v : out)
                if (!std::isfinite(v) || std::abs(v) > 1.0) bounded = false;
        }
        done = true;
    });
    for (int round = 0; !done; ++round) {
        plugin.controller->setParamNormalized(kProgram, ProgramValue((round * 5) % count, count));
        plugin.Text(kProgram, plugin.controller->getParamNormalized(kProgram));
        if (round % 10 == 0) plugin.Restore(state);
        if (round % 10 == 5) plugin.State();
    }
    audio.join();
    EXPECT_TRUE(bounded);
    // Settled on the host's thread, the parameter names a program.
    NextHostCall(plugin);
    EXPECT_NE(plugin.Text(kProgram, plugin.controller->getParamNormalized(kProgram)), "<none>");
}

}  // namespace
