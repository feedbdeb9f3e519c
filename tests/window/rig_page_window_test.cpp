// The built module's rig page in a real X11 window, at scale 1 and 2: the
// page button in the header turns to it, its faceplate is the rig art at
// the window's own density, and a drag on the gate's threshold reaches the
// host as an edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "platform/gui/backend/x11_image.h"
#include "platform/gui/bitmap.h"
#include "window/editor_window.h"

namespace {

struct Box {
    double left, top, right, bottom;
};

// What the editor draws over the rig art: the preset bar with the page
// button, the knobs, the switches, the selector, the meters, the tuner's
// window, the mute's lamp, the readout's place, and on the cabinet's plate
// the list's row, its knobs and its switch (panel pixels).
constexpr Box kDrawnOver[] = {
    {318, 46, 702, 102}, {40, 184, 104, 264},  {156, 184, 284, 264}, {440, 184, 492, 252}, {516, 184, 568, 252},
    {596, 186, 632, 262}, {112, 186, 122, 262}, {660, 186, 670, 262}, {292, 170, 436, 264}, {461, 251, 471, 261},
    {260, 267, 460, 285}, {34, 28, 296, 50},    {44, 66, 172, 130},   {180, 64, 232, 132},
};

struct RigPageWindow : window_testing::EditorWindow, ::testing::WithParamInterface<int> {
    RigPageWindow() : EditorWindow(1600, 700) {}
    void SetUp() override {
        setenv("BRUMHOLD_SCALE", std::to_string(GetParam()).c_str(), 1);
        EditorWindow::SetUp();
    }
    void TearDown() override {
        unsetenv("BRUMHOLD_SCALE");
        EditorWindow::TearDown();
    }
    int Scale() const { return GetParam(); }
    void At(double x, double y) { Pointer(static_cast<int>(x * Scale()), static_cast<int>(y * Scale())); }
};

TEST_P(RigPageWindow, TheHeaderButtonShowsTheRigArtSharpAndTheGateKnobReachesTheHost) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    const int s = Scale(), width = 736 * s, height = 312 * s;
    ASSERT_EQ(ChildSize(), (std::pair{width, height}));
    At(672, 91);  // RIG
    Button(true);
    Button(false);
    At(2, 2);
    Idle(40);

    const std::string art = std::string(BRUMHOLD_SOURCE_DIR) + (s == 1 ? "/res/rig.png" : "/res/rig_2x.png");
    CBitmap* rig = CBitmap::DecodeFile(art.c_str());
    ASSERT_NE(rig, nullptr);
    const std::vector<std::uint32_t> shown = x11_image::ReadWindow(display, Child(), 0, 0, width, height);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(width) * height);
    int differing = 0, compared = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double px = static_cast<double>(x) / s, py = static_cast<double>(y) / s;
            if (std::any_of(std::begin(kDrawnOver), std::end(kDrawnOver), [&](const Box& b) {
                    return px >= b.left && px < b.right && py >= b.top && py < b.bottom;
                }))
                continue;
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            int worst = 0;
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>(shown[i] >> shift & 0xFF);
                const int b = static_cast<int>(rig->pixels()[i] >> shift & 0xFF);
                worst = std::max(worst, std::abs(a - b));
            }
            ++compared;
            differing += worst > 2;
        }
    }
    rig->forget();
    EXPECT_GT(compared, width * height / 2);
    EXPECT_EQ(differing, 0) << "of " << compared << " pixels";

    // The gate's threshold from Off, 25 panel pixels right: -86 dBFS.
    EXPECT_FLOAT_EQ(plugin->GetParameter(12), 0.0f);
    plugin->ClearRequests();
    At(180, 220);
    Button(true);
    At(192, 220);
    At(205, 220);
    Button(false);
    Idle(40);
    auto drag = Edits(12);
    ASSERT_GE(drag.size(), 3u);
    EXPECT_EQ(drag.front().first, audioMasterBeginEdit);
    EXPECT_EQ(drag.back().first, audioMasterEndEdit);
    for (std::size_t i = 1; i + 1 < drag.size(); ++i) EXPECT_EQ(drag[i].first, audioMasterAutomate) << i;
    EXPECT_NEAR(drag[drag.size() - 2].second, 11.0f / 97.0f, 1e-6);
    EXPECT_EQ(plugin->Text(effGetParamDisplay, 12), "-86.00");
}

INSTANTIATE_TEST_SUITE_P(Scales, RigPageWindow, ::testing::Values(1, 2), [](const ::testing::TestParamInfo<int>& s) {
    return "Scale" + std::to_string(s.param);
});

}  // namespace
