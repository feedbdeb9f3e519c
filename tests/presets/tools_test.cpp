// The tools' side of the library: --list-presets and --preset NAME in the
// render tool and the standalone program, against a user folder of the
// test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "presets/preset_library.h"
#include "run_support.h"

namespace {

namespace fs = std::filesystem;
using preset_tests::RunCommand;

struct Tools : ::testing::Test {
    void SetUp() override {
        home = fs::temp_directory_path() / ("brumhold-tools-" + std::to_string(::getpid()));
        fs::remove_all(home);
        user = home / "brumhold" / "presets";
        fs::create_directories(user);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        std::string error;
        ASSERT_TRUE(presets::SaveUser("My Tone", presets::Factory().at(2).state, error, user)) << error;
        std::ofstream(user / "Broken.fxp") << "CcnK";
    }
    void TearDown() override { fs::remove_all(home); }

    fs::path home, user;
};

TEST_F(Tools, ListPresetsNamesTheFactoryLibraryThenTheUsersPresets) {
    std::string expected = "Factory presets:\n";
    for (const presets::Program& p : presets::Factory()) expected += "  " + p.name + "\n";
    expected += "User presets (" + user.string() + "):\n  Broken  [not loadable: not a preset file]\n  My Tone\n";
    const auto render = RunCommand({RENDER_TOOL, "--list-presets"}, false);
    EXPECT_EQ(render.status, 0);
    EXPECT_EQ(render.out, expected);
#ifdef STANDALONE
    const auto standalone = RunCommand({STANDALONE, "--list-presets"}, false);
    EXPECT_EQ(standalone.status, 0);
    EXPECT_EQ(standalone.out, expected);
#endif
    EXPECT_EQ(RunCommand({RENDER_TOOL, "--list-presets", "take.wav"}).status, 2);
}

TEST_F(Tools, APresetByNameLoadsAndNamesTheProgram) {
    const fs::path saved = home / "saved.fxp";
    for (const auto& [name, expected] : {std::pair{"my tone", presets::Factory().at(2).state},
                                         std::pair{"TIGHT RHYTHM", presets::FindByName("Tight Rhythm")->state}}) {
        SCOPED_TRACE(name);
        const auto ran = RunCommand({RENDER_TOOL, "-f", "--preset", name, "--save-preset", saved.string()});
        ASSERT_EQ(ran.status, 0) << ran.out;
        presets::Program program;
        std::string error;
        ASSERT_TRUE(presets::ReadProgramFile(saved, program, error)) << error;
        EXPECT_EQ(program.state, expected);
        EXPECT_EQ(program.name, presets::FindByName(name)->name);
    }
    // Renders are named after the preset.
    const fs::path di = home / "take.wav";
    ASSERT_EQ(RunCommand({PYTHON, BRUMHOLD_SOURCE_DIR "/tools/make_di.py", di.string()}).status, 0);
    const auto rendered = RunCommand({RENDER_TOOL, "-q", "--preset", "Tight Rhythm", "-o", (home / "out/").string(),
                                      di.string()});
    EXPECT_EQ(rendered.status, 0) << rendered.out;
    EXPECT_TRUE(fs::exists(home / "out" / "take.tight_rhythm.wav"));
}

TEST_F(Tools, AnUnknownOrBrokenPresetNameIsRefused) {
    for (const char* name : {"No Such Preset", "Broken"}) {
        SCOPED_TRACE(name);
        const auto render = RunCommand({RENDER_TOOL, "--info", "--preset", name});
        EXPECT_EQ(render.status, 2);  // a mistake in an option
        EXPECT_NE(render.out.find("no factory or user preset is named '" + std::string(name) + "'"), std::string::npos)
            << render.out;
#ifdef STANDALONE
        const auto standalone = RunCommand({STANDALONE, "--headless", "--no-connect", "--preset", name});
        EXPECT_EQ(standalone.status, 1);
        EXPECT_NE(standalone.out.find("--list-presets"), std::string::npos) << standalone.out;
#endif
    }
}

}  // namespace
