// The rig page's cabinet list driven as a user drives it, over a cabinet
// folder of the test's own: what it lists, choosing from it as host edits,
// a file that cannot be played, and the arrows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effect/cabinet/user_impulse.h"
#include "unit/rig_page_fixture.h"

namespace {

using namespace rig_page_testing;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kDataHome[] = "APPDATA";
const fs::path kCabinets = fs::path("Brumhold") / "Cabinets";
#else
constexpr char kDataHome[] = "XDG_DATA_HOME";
const fs::path kCabinets = fs::path("brumhold") / "cabinets";
#endif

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

// A 16-bit mono WAV file of a short decaying click.
void WriteWav(const fs::path& file) {
    constexpr int kFrames = 480, kRate = 48000;
    std::vector<unsigned char> b;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint32_t v) {
        for (int i = 0; i < 2; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    u32(36 + 2 * kFrames);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);
    u32(kRate);
    u32(2 * kRate);
    u16(2);
    u16(16);
    tag("data");
    u32(2 * kFrames);
    double v = 20000;
    for (int i = 0; i < kFrames; ++i, v *= 0.98) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(i % 2 ? -v : v)));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Panel pixels: the row above the plate's knobs, and the rows of the open
// list under the name.
constexpr double kPreviousX = 46, kNameX = 165, kNextX = 284, kRowY = 39;
double ListRowY(int row) { return 60 + 16 * row; }

// The folder's entries follow Off and the four built-ins, sorted without
// regard to case: a file cut short, a good one, a good one with its
// extension in capitals. A text file and a folder named as a WAV file are
// not listed.
constexpr int kBroken = 5, kGood = 6, kCapitals = 7;

struct CabinetList : RigPage {
    void SetUp() override {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root = fs::temp_directory_path() / ("brumhold-cabinets-" + std::to_string(stamp));
        folder = root / kCabinets;
        fs::create_directories(folder / "sub.wav");
        WriteWav(folder / "b_good.wav");
        WriteWav(folder / "Room.WAV");
        WriteText(folder / "a_broken.wav", std::string("RIFF\x10\0\0\0WAVEfmt ", 16));  // cut short
        WriteText(folder / "notes.txt", "mic placement");
        const char* was = std::getenv(kDataHome);
        previous_home = was ? was : "";
        SetVariable(kDataHome, root.string());
        RigPage::SetUp();
        TurnPage();
    }
    void TearDown() override {
        RigPage::TearDown();
        SetVariable(kDataHome, previous_home);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const CabinetItem& item : Bar().items) names.push_back(item.name);
        return names;
    }
    CabinetBarState& Bar() { return instance.effect->cabinet_bar_state; }
    std::string InUse() {
        const auto ir = instance.effect->cabinet_stage.UserImpulseInUse();
        return ir ? ir->name : "";
    }
    void OpenList() { Click(kNameX, kRowY); }

    fs::path root, folder;
    std::string previous_home;
};

TEST_F(CabinetList, ListsOffTheBuiltInsAndTheFolderWithWhatCannotBePlayed) {
    OpenList();
    ASSERT_TRUE(Bar().list_open);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Off", "1x12 Open Back", "2x12 Combo", "4x12 Closed", "Small Combo",
                                                 "a_broken.wav", "b_good.wav", "Room.WAV"}));
    std::string reason;
    EXPECT_EQ(cabinet::LoadUserImpulse((folder / "a_broken.wav").string(), reason), nullptr);
    for (int i = 0; i < static_cast<int>(Bar().items.size()); ++i) {
        EXPECT_EQ(Bar().items[i].usable, i != kBroken) << Bar().items[i].name;
        EXPECT_EQ(Bar().items[i].problem, i == kBroken ? reason : "") << Bar().items[i].name;
    }
    EXPECT_EQ(instance.effect->cabinet_current_item(), 0);  // Off

    // The reason shows while the file is hovered, in a box under the list.
    const int reason_y = static_cast<int>(cabinet_bar::kListTop + 8 * cabinet_bar::kRowHeight + 8);
    Move(kNameX, ListRowY(kGood), 0);
    EXPECT_EQ(instance.effect->cabinet_reason_shown(), "");
    const std::uint32_t without = Pixel(static_cast<int>(kNameX), reason_y);
    Move(kNameX, ListRowY(kBroken), 0);
    EXPECT_EQ(instance.effect->cabinet_reason_shown(), reason);
    EXPECT_NE(Pixel(static_cast<int>(kNameX), reason_y), without);
}

TEST_F(CabinetList, ChoosingAFileSetsUserWithItsImpulseAndABuiltInSetsItsChoiceEachAsOneEdit) {
    const struct {
        int row;
        double cabinet;
        const char* heard;  // the value the host hears, normalised
        const char* name;   // what the name box shows
    } cases[] = {
        {kGood, 5, "a15=1", "b_good.wav"},
        {2, 2, "a15=0.4", "2x12 Combo"},
        {kCapitals, 5, "a15=1", "Room.WAV"},
        {0, 0, "a15=0", "Off"},
    };
    for (const auto& c : cases) {
        OpenList();
        instance->ClearRequests();
        Click(kNameX, ListRowY(c.row));
        EXPECT_FALSE(Bar().list_open) << c.name;
        EXPECT_EQ(Slider(kCabinetSlider), c.cabinet) << c.name;
        EXPECT_EQ(Heard(), (std::vector<std::string>{"b15", c.heard, "e15"})) << c.name;
        EXPECT_EQ(instance.effect->cabinet_name(), c.name);
    }
    EXPECT_EQ(InUse(), "Room.WAV") << "a built-in keeps the player's IR for later";
}

TEST_F(CabinetList, AFileThatCannotBePlayedIsNotChosenAndKeepsTheListOpenWithItsReason) {
    OpenList();
    // The good file spoilt after the list was made: read again when chosen.
    WriteText(folder / "b_good.wav", "not audio at all");
    for (int row : {kBroken, kGood}) {
        instance->ClearRequests();
        Click(kNameX, ListRowY(row));
        EXPECT_TRUE(Bar().list_open) << row;
        EXPECT_TRUE(Heard().empty()) << row;
        EXPECT_EQ(Slider(kCabinetSlider), 0) << row;
        EXPECT_EQ(InUse(), "") << row;
        Move(kPreviousX, kRowY, 0);  // off the list: the one pressed keeps its reason shown
        EXPECT_FALSE(Bar().items[row].usable);
        EXPECT_NE(instance.effect->cabinet_reason_shown(), "") << row;
        EXPECT_EQ(instance.effect->cabinet_reason_shown(), Bar().items[row].problem) << row;
    }
    Click(kFaceplate[0], kFaceplate[1]);  // elsewhere: the list closes, nothing chosen
    EXPECT_FALSE(Bar().list_open);
    EXPECT_EQ(Slider(kCabinetSlider), 0);
}

// Next and previous step round the entries that can be chosen, from the
// one in use; the file cut short is passed over.
TEST_F(CabinetList, TheArrowsStepThroughWhatCanBeChosen) {
    const struct {
        double x;
        const char* name;
    } steps[] = {
        {kPreviousX, "Room.WAV"},   {kPreviousX, "b_good.wav"}, {kPreviousX, "Small Combo"},
        {kNextX, "b_good.wav"},     {kNextX, "Room.WAV"},       {kNextX, "Off"},
        {kNextX, "1x12 Open Back"},
    };
    for (const auto& s : steps) {
        instance->ClearRequests();
        Click(s.x, kRowY);
        EXPECT_EQ(instance.effect->cabinet_name(), s.name);
        EXPECT_EQ(Heard().size(), 3u) << s.name;
    }
    EXPECT_FALSE(Bar().list_open);
}

// The IR in use is listed by its name, also when it came from elsewhere (a
// saved state) and no file of the folder has it; a file added while the
// editor is open shows the next time the list opens.
TEST_F(CabinetList, TheIRInUseAndFilesAddedSinceAreListed) {
    std::string reason;
    ImpulseAudio audio;
    audio.sample_rate = 44100;
    audio.left = {0.5, 0.25, 0.125};
    instance.effect->cabinet_stage.SetUserImpulse(cabinet::MakeUserImpulse(audio, "from a session.wav", reason));
    SetSlider(kCabinetSlider, 5);
    Pass();
    EXPECT_EQ(instance.effect->cabinet_name(), "from a session.wav");
    OpenList();
    ASSERT_EQ(Bar().items.size(), 9u);
    EXPECT_EQ(Bar().items.back().name, "from a session.wav");
    EXPECT_EQ(instance.effect->cabinet_current_item(), 8);
    Click(kFaceplate[0], kFaceplate[1]);

    WriteWav(folder / "0 added.wav");
    OpenList();
    EXPECT_EQ(Names()[5], "0 added.wav");
    instance->ClearRequests();
    Click(kNameX, ListRowY(9));  // the one in use, chosen again: nothing changes
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(InUse(), "from a session.wav");

    // A file chosen in its place: the arrows go on from it and the IR it
    // replaced is no longer among the entries.
    OpenList();
    Click(kNameX, ListRowY(7));
    EXPECT_EQ(InUse(), "b_good.wav");
    for (const char* name : {"Room.WAV", "Off"}) {
        Click(kNextX, kRowY);
        EXPECT_EQ(instance.effect->cabinet_name(), name);
    }
}

}  // namespace
