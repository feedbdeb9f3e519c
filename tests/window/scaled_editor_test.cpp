// The built module's editor on a desktop that publishes twice the usual font
// resolution (Xft.dpi 192): the window, the art and the mouse at scale 2.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/plugin_instance.h"
#include "platform/gui/backend/x11_image.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/bitmap_resample.h"
#include "platform/gui/canvas.h"
#include "platform/gui/draw_context.h"
#include "window/editor_window.h"

namespace {

constexpr int kWidth = 1472, kHeight = 624;

// The desktop's resources for the duration of a test, restored after.
class DesktopResources {
public:
    DesktopResources(Display* display, const std::string& text) : display_(display) {
        const char* before = XResourceManagerString(display);
        had_ = before != nullptr;
        if (had_) saved_ = before;
        Set(text);
    }
    ~DesktopResources() {
        if (had_) {
            Set(saved_);
        } else {
            XDeleteProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER);
            XSync(display_, False);
        }
    }

private:
    void Set(const std::string& text) {
        XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.c_str()), static_cast<int>(text.size()));
        XSync(display_, False);
    }

    Display* display_;
    bool had_ = false;
    std::string saved_;
};

struct ScaledEditor : window_testing::EditorWindow {
    ScaledEditor() : EditorWindow(1600, 700) {}
    void SetUp() override {
        display = window_testing::SharedDisplay();
        REQUIRE_X_DISPLAY(display);
        unsetenv("BRUMHOLD_SCALE");
        resources = std::make_unique<DesktopResources>(display, "Xft.dpi:\t192\n");
        EditorWindow::SetUp();
    }
    void TearDown() override {
        unsetenv("BRUMHOLD_SCALE");
        EditorWindow::TearDown();
        resources.reset();
    }

    std::unique_ptr<DesktopResources> resources;
};

// The panel at its defaults composed straight from the 2x art: the skin,
// each knob's frame for its default value, the switch's lever down.
Canvas PanelFromDenseArt() {
    Canvas canvas(kWidth, kHeight);
    CBitmap* skin = CBitmap::DecodeFile(BRUMHOLD_SOURCE_DIR "/res/skin2_2x.png");
    CBitmap* knob = CBitmap::DecodeFile(BRUMHOLD_SOURCE_DIR "/res/knob2_2x.png");
    CBitmap* lever = CBitmap::DecodeFile(BRUMHOLD_SOURCE_DIR "/res/switch_2x.png");
    if (!skin || !knob || !lever) {
        ADD_FAILURE() << "the 2x art is missing from res/";
        for (CBitmap* b : {skin, knob, lever})
            if (b) b->forget();
        return canvas;
    }
    for (CBitmap* b : {skin, knob, lever}) b->setDensity(2);
    CDrawContext context(canvas, {}, 2);
    context.drawBitmap(*skin, {0, 0, 736, 312}, {0, 0});
    // Knob left edges and the frames of their defaults (of 32).
    const std::pair<double, double> knobs[] = {{104, 15}, {168, 15}, {232, 31}, {296, 24},
                                               {360, 15}, {424, 15}, {488, 15}, {552, 15}};
    for (auto [left, frame] : knobs) context.drawBitmap(*knob, {left, 192, left + 64, 256}, {0, frame * 64});
    context.drawBitmap(*lever, {622, 198, 662, 238}, {0, 40});
    for (CBitmap* b : {skin, knob, lever}) b->forget();
    return canvas;
}

TEST_F(ScaledEditor, ReportsAndShowsThePanelAtTwiceItsSize) {
    EXPECT_EQ(Rect(), (std::pair{kWidth, kHeight}));  // before the window exists
    ASSERT_TRUE(OpenEditor());
    Idle();
    ASSERT_NE(Child(), 0u);
    EXPECT_EQ(ChildSize(), (std::pair{kWidth, kHeight}));
    EXPECT_EQ(Rect(), (std::pair{kWidth, kHeight}));

    Pointer(4, 4);  // on no control
    Idle(40);
    const std::vector<std::uint32_t> shown = x11_image::ReadWindow(display, Child(), 0, 0, kWidth, kHeight);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kWidth) * kHeight);
    const Canvas expected = PanelFromDenseArt();
    // The preset bar is drawn over the art (its pixels at scale 2 are checked
    // below): the comparison leaves its panel rectangle out.
    auto in_bar = [&](std::size_t i) {
        const double x = static_cast<double>(i % kWidth) / 2, y = static_cast<double>(i / kWidth) / 2;
        return x >= 318 && x < 702 && y >= 46 && y < 102;
    };
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (in_bar(i)) continue;
        int pixelWorst = 0;
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>(shown[i] >> shift & 0xFF);
            const int b = static_cast<int>(expected.pixels[i] >> shift & 0xFF);
            pixelWorst = std::max(pixelWorst, std::abs(a - b));
        }
        worst = std::max(worst, pixelWorst);
        if (pixelWorst > 2) ++differing;
    }
    EXPECT_EQ(differing, 0) << "largest channel difference " << worst;

    // The bar is drawn at the window's own density: the name box's one-pixel
    // trim is two whole window pixels wide, with no blended pixel beside it.
    const auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * kWidth + x] & 0xFFFFFFu; };
    const int row = 2 * 57;
    EXPECT_EQ(at(2 * 346, row), at(2 * 346 + 1, row));
    EXPECT_NE(at(2 * 346 + 1, row), at(2 * 346 + 2, row));
    EXPECT_EQ(at(2 * 346 + 2, row), at(2 * 346 + 3, row));
    EXPECT_NE(at(2 * 346 - 1, row), at(2 * 346, row));
}

// 50 window pixels at scale 2 are 25 panel pixels: HP CUT 50 -> 60, as a
// 25-pixel drag at scale 1.
TEST_F(ScaledEditor, ADragTurnsAKnobByTheSamePanelDistance) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    EXPECT_FLOAT_EQ(plugin->GetParameter(0), 0.5f);
    Pointer(260, 440);
    Button(true);
    Pointer(310, 440);
    Button(false);
    Idle(60);
    EXPECT_NEAR(plugin->GetParameter(0), 0.6f, 1e-6);
}

// The host's scale beats the desktop's, and a change while the window is
// open resizes it and asks the host for the new size.
TEST_F(ScaledEditor, AHostsScaleChangeResizesTheOpenWindow) {
    constexpr VstInt32 kScaleRequest = ('P' << 24) | ('r' << 16) | ('e' << 8) | 'S';
    constexpr VstIntPtr kContentScale = ('A' << 24) | ('e' << 16) | ('C' << 8) | 's';
    ASSERT_EQ(plugin->Dispatch(effVendorSpecific, kScaleRequest, kContentScale, nullptr, 1.0f), 1);
    EXPECT_EQ(Rect(), (std::pair{736, 312}));
    ASSERT_TRUE(OpenEditor());
    Idle();
    plugin->ClearRequests();
    ASSERT_EQ(plugin->Dispatch(effVendorSpecific, kScaleRequest, kContentScale, nullptr, 2.0f), 1);
    Idle();
    EXPECT_EQ(Rect(), (std::pair{kWidth, kHeight}));
    int requests = 0;
    for (const host::HostRequest& r : plugin->Requests()) {
        if (r.opcode != audioMasterSizeWindow) continue;
        ++requests;
        EXPECT_EQ(r.index, kWidth);
        EXPECT_EQ(r.value, kHeight);
    }
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(ChildSize(), (std::pair{kWidth, kHeight}));
}

// At 1.5 the window shows the 2x art shrunk by three quarters (not the 1x
// art enlarged): compared away from the controls.
TEST_F(ScaledEditor, AFractionalScaleShowsTheDenseArtShrunk) {
    setenv("BRUMHOLD_SCALE", "1.5", 1);
    ASSERT_TRUE(OpenEditor());
    Idle();
    EXPECT_EQ(Rect(), (std::pair{1104, 468}));
    Pointer(4, 4);
    Idle(40);
    CBitmap* dense = CBitmap::DecodeFile(BRUMHOLD_SOURCE_DIR "/res/skin2_2x.png");
    ASSERT_NE(dense, nullptr);
    dense->setDensity(2);
    CBitmap* expected = ResampleBitmap(*dense, 0.75);
    ASSERT_NE(expected, nullptr);
    // The logo, the cloth and the faceplate, clear of every control.
    for (auto [x, y] : {std::pair{150, 120}, std::pair{600, 150}, std::pair{1050, 600}, std::pair{60, 500}}) {
        const int sx = x * 1104 / kWidth, sy = y * 468 / kHeight;
        const std::vector<std::uint32_t> shown = x11_image::ReadWindow(display, Child(), sx, sy, 1, 1);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0] & 0xFFFFFFu, expected->pixels()[sy * 1104 + sx] & 0xFFFFFFu) << sx << "," << sy;
    }
    expected->forget();
    dense->forget();
}

// The readout at scale 2: up while a knob is hovered and while it is
// dragged, gone a second or two after the pointer has left.
TEST_F(ScaledEditor, TheReadoutShowsOnHoverAndDragAndGoes) {
    ASSERT_TRUE(OpenEditor());
    Pointer(4, 4);
    Idle(40);
    // The readout box (panel 260..460 x 267..285) in window pixels.
    const std::vector<std::uint32_t> plain = x11_image::ReadWindow(display, Child(), 520, 534, 400, 36);
    ASSERT_EQ(plain.size(), 400u * 36u);
    auto changed = [&] {
        const std::vector<std::uint32_t> now = x11_image::ReadWindow(display, Child(), 520, 534, 400, 36);
        int count = 0;
        for (std::size_t i = 0; i < now.size(); ++i) count += (now[i] & 0xFFFFFFu) != (plain[i] & 0xFFFFFFu);
        return count;
    };
    Pointer(496, 440);  // GAIN
    Pointer(500, 440);
    Idle(20);
    EXPECT_GT(changed(), 400 * 36 / 2);
    Button(true);
    Pointer(500, 470);
    Idle(20);
    EXPECT_GT(changed(), 400 * 36 / 2) << "during the drag";
    Button(false);
    Pointer(1500, 700);  // out of the window
    const auto left = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - left < std::chrono::seconds(2)) Idle(10);
    EXPECT_EQ(changed(), 0);
}

}  // namespace
