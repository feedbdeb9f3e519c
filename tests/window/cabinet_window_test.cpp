// The built module's cabinet list in a real X11 window, at scale 1 and 2:
// over a cabinet folder of the test's own, the list opens from the name on
// the rig page, a file that cannot be played shows its reason and stays
// unchosen, a good one becomes the Cabinet's User choice, and the list
// closes back to the rig art. With BRUMHOLD_SCREENSHOTS naming a folder,
// the page is saved there as PNGs at each step for a look.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/gui/backend/x11_image.h"
#include "platform/gui/bitmap.h"
#include "window/editor_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNameX = 165, kRowY = 39;
int ListRowY(int row) { return 60 + 16 * row; }
constexpr int kBroken = 5, kGood = 6;  // after Off and the four built-ins
constexpr int kUnderList[2] = {100, 160};  // the rig's faceplate, under the open list
constexpr int kReadout[2] = {300, 276};    // in the readout's box, clear of both lists

// A 16-bit mono WAV file of a short click.
void WriteWav(const fs::path& file) {
    std::vector<unsigned char> b;
    auto u32 = [&](unsigned v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&](unsigned v) {
        for (int i = 0; i < 2; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    u32(36 + 8);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    u32(96000);
    u16(2);
    u16(16);
    tag("data");
    u32(8);
    for (unsigned v : {20000u, 0xC000u, 4000u, 0u}) u16(v);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

struct CabinetWindow : window_testing::EditorWindow, ::testing::WithParamInterface<int> {
    CabinetWindow() : EditorWindow(1600, 700) {}
    void SetUp() override {
        root = fs::temp_directory_path() / ("brumhold-cabinet-window-" + std::to_string(::getpid()));
        const fs::path folder = root / "brumhold" / "cabinets";
        fs::create_directories(folder);
        WriteWav(folder / "b_good room with a long name that will not fit.wav");
        std::ofstream(folder / "a_broken.wav", std::ios::binary) << "RF64\xff\xff\xff\xffWAVE";  // a long reason
        for (int take = 1; take <= 9; ++take) WriteWav(folder / ("take " + std::to_string(take) + ".wav"));  // more than it shows
        setenv("XDG_DATA_HOME", root.c_str(), 1);  // the module reads it where it lists
        setenv("BRUMHOLD_SCALE", std::to_string(GetParam()).c_str(), 1);
        EditorWindow::SetUp();
    }
    void TearDown() override {
        unsetenv("BRUMHOLD_SCALE");
        EditorWindow::TearDown();
        fs::remove_all(root);
    }
    int Scale() const { return GetParam(); }
    void At(double x, double y) { Pointer(static_cast<int>(x * Scale()), static_cast<int>(y * Scale())); }
    void Click(double x, double y) {
        At(x, y);
        Button(true);
        Button(false);
        Idle(8);
    }
    std::uint32_t ShownAt(int x, int y) { return Shown(x * Scale(), y * Scale()); }
    // The window as a PNG in BRUMHOLD_SCREENSHOTS, when it is set.
    void Keep(const std::string& step) {
        const char* dir = std::getenv("BRUMHOLD_SCREENSHOTS");
        if (!dir || !*dir) return;
        const int width = 736 * Scale(), height = 312 * Scale();
        const std::vector<std::uint32_t> shown = x11_image::ReadWindow(display, Child(), 0, 0, width, height);
        std::vector<unsigned char> rgb;
        for (std::uint32_t p : shown)
            for (int shift : {16, 8, 0}) rgb.push_back(static_cast<unsigned char>(p >> shift));
        const std::string path = std::string(dir) + "/cabinet_" + step + "_" + std::to_string(Scale()) + "x.png";
        if (shown.size() == static_cast<std::size_t>(width) * height)
            stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3);
    }

    fs::path root;
};

TEST_P(CabinetWindow, AFileFromTheFolderIsChosenFromTheListAndOneThatCannotBePlayedShowsWhy) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    Click(672, 91);  // RIG
    At(2, 2);
    Idle(20);
    const std::string art = std::string(BRUMHOLD_SOURCE_DIR) + (Scale() == 1 ? "/res/rig.png" : "/res/rig_2x.png");
    CBitmap* rig = CBitmap::DecodeFile(art.c_str());
    ASSERT_NE(rig, nullptr);
    const int s = Scale(), width = 736 * s;
    auto art_at = [&](int x, int y) { return rig->pixels()[static_cast<std::size_t>(y * s) * width + x * s] & 0xFFFFFFu; };
    const std::uint32_t art_under = art_at(kUnderList[0], kUnderList[1]);
    const std::uint32_t art_readout = art_at(kReadout[0], kReadout[1]);
    rig->forget();
    EXPECT_EQ(ShownAt(kUnderList[0], kUnderList[1]), art_under);
    At(140, 98);  // over LEVEL: the readout shows
    Idle(10);
    Keep("closed");

    Click(kNameX, kRowY);
    At(kNameX, ListRowY(kBroken));
    Idle(10);
    EXPECT_NE(ShownAt(kUnderList[0], kUnderList[1]), art_under) << "the list lies over the faceplate";
    EXPECT_EQ(ShownAt(kReadout[0], kReadout[1]), art_readout) << "LEVEL's readout put away while the list is open";
    Keep("reason");
    plugin->ClearRequests();
    Click(kNameX, ListRowY(kBroken));
    EXPECT_TRUE(Edits(15).empty());
    EXPECT_FLOAT_EQ(plugin->GetParameter(15), 0.0f);

    At(kNameX, ListRowY(kGood));
    Idle(10);
    Keep("open");
    Click(kNameX, ListRowY(kGood));
    At(2, 2);
    Idle(20);
    const auto edits = Edits(15);
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].first, audioMasterBeginEdit);
    EXPECT_EQ(edits[1], (std::pair<VstInt32, float>{audioMasterAutomate, 1.0f}));
    EXPECT_EQ(edits[2].first, audioMasterEndEdit);
    EXPECT_EQ(plugin->Text(effGetParamDisplay, 15), "User");
    EXPECT_EQ(ShownAt(kUnderList[0], kUnderList[1]), art_under) << "closed after the choice";
    Keep("chosen");
}

// A list open over a control is not the control: hovering its rows shows
// no readout of what lies under them, on either page.
TEST_P(CabinetWindow, AnOpenListShowsNoReadoutOfTheControlUnderIt) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    const struct {
        const char* art;
        int name_x, name_y;  // the list's name box
        int over_x, over_y;  // a row over a knob: BASS, MIX
    } pages[] = {{"skin2", 470, 57, 392, 220}, {"rig", kNameX, kRowY, 80, 100}};
    for (const auto& p : pages) {
        const std::string art =
            std::string(BRUMHOLD_SOURCE_DIR) + "/res/" + p.art + (Scale() == 1 ? ".png" : "_2x.png");
        CBitmap* bitmap = CBitmap::DecodeFile(art.c_str());
        ASSERT_NE(bitmap, nullptr);
        const int s = Scale();
        const std::uint32_t plain =
            bitmap->pixels()[static_cast<std::size_t>(kReadout[1] * s) * 736 * s + kReadout[0] * s] & 0xFFFFFFu;
        bitmap->forget();
        if (std::string(p.art) == "rig") Click(672, 91);  // RIG
        At(2, 2);
        Idle(90);  // any readout faded
        ASSERT_EQ(ShownAt(kReadout[0], kReadout[1]), plain) << p.art;
        Click(p.name_x, p.name_y);
        At(p.over_x, p.over_y);
        Idle(10);
        EXPECT_EQ(ShownAt(kReadout[0], kReadout[1]), plain) << p.art << ": a readout under the list";
        Click(p.name_x, p.name_y);  // shut
        At(p.over_x, p.over_y);
        Idle(10);
        EXPECT_NE(ShownAt(kReadout[0], kReadout[1]), plain) << p.art << ": the knob's readout once it is shut";
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, CabinetWindow, ::testing::Values(1, 2), [](const ::testing::TestParamInfo<int>& s) {
    return "Scale" + std::to_string(s.param);
});

}  // namespace
