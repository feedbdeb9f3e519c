// The built module's editor in a real X11 window: a test host opens it into a
// top-level window through effEditOpen, idles it, reads back the panel it
// shows, and turns a knob with pointer events synthesised through XTest.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "host/plugin_instance.h"
#include "platform/gui/backend/x11_image.h"
#include "platform/gui/bitmap.h"
#include "window/x_display.h"

namespace {

constexpr int kWidth = 736, kHeight = 312;

struct ModuleEditor : ::testing::Test {
    void SetUp() override {
        display = window_testing::SharedDisplay();
        REQUIRE_X_DISPLAY(display);
        std::string error;
        module = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
        ASSERT_TRUE(module) << error;
        plugin = host::PluginInstance::Create(module->Entry());
        ASSERT_TRUE(plugin);
        plugin->Open();
        plugin->SetSampleRate(48000.0f);
        plugin->Resume();

        top = window_testing::MapHostWindow(display);
    }
    void TearDown() override {
        plugin.reset();
        if (display) XDestroyWindow(display, top);
    }

    bool OpenEditor() {
        return plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(top))) == 1;
    }
    void Idle(int times = 20) {
        for (int i = 0; i < times; ++i) {
            plugin->Dispatch(effEditIdle);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The editor's window: the top-level window's only child.
    Window Child() {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, top, &root, &parent, &children, &count);
        Window child = count ? children[0] : 0;
        if (children) XFree(children);
        return child;
    }
    std::uint32_t Shown(int x, int y) {
        std::vector<std::uint32_t> pixel = x11_image::ReadWindow(display, Child(), x, y, 1, 1);
        return pixel.empty() ? 0xFFFFFFFFu : pixel[0] & 0xFFFFFFu;
    }
    void Pointer(int x, int y) {
        int rootX = 0, rootY = 0;
        Window unused;
        XTranslateCoordinates(display, Child(), DefaultRootWindow(display), x, y, &rootX, &rootY, &unused);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XSync(display, False);
        Idle(8);
    }
    void Button(bool press, unsigned button = 1) {
        XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
        XSync(display, False);
        Idle(8);
    }
    // A press and release with no idle call between them: a tap.
    void Tap(unsigned button) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
        Idle(8);
    }
    // The edit requests the host received: begin, automate (with the value)
    // and end, in order.
    std::vector<std::pair<VstInt32, float>> Edits(VstInt32 index) {
        std::vector<std::pair<VstInt32, float>> v;
        for (const host::HostRequest& r : plugin->Requests())
            if ((r.opcode == audioMasterBeginEdit || r.opcode == audioMasterAutomate ||
                 r.opcode == audioMasterEndEdit) && r.index == index)
                v.push_back({r.opcode, r.opt});
        plugin->ClearRequests();
        return v;
    }

    Display* display = nullptr;
    Window top = 0;
    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::PluginInstance> plugin;
};

TEST_F(ModuleEditor, ThePanelIsShownInTheHostsWindow) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    ASSERT_NE(Child(), 0u);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, Child(), &attributes);
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);

    // The background image as the module embeds it, away from the controls.
    CBitmap* skin = CBitmap::DecodeFile(BRUMHOLD_SOURCE_DIR "/res/skin2.png");
    ASSERT_NE(skin, nullptr);
    for (auto [x, y] : {std::pair{30, 30}, std::pair{400, 60}, std::pair{700, 290}}) {
        std::uint32_t expected = skin->pixels()[y * kWidth + x] & 0xFFFFFFu;
        EXPECT_EQ(Shown(x, y), expected) << x << "," << y;
    }
    skin->forget();
}

TEST_F(ModuleEditor, DraggingAKnobChangesItsParameter) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    EXPECT_FLOAT_EQ(plugin->GetParameter(0), 0.5f);  // HP CUT at 50
    Pointer(130, 220);
    Button(true);
    Pointer(155, 220);  // 25 pixels right: 50 + 25 x 100 / 250
    Button(false);
    Idle(60);
    EXPECT_NEAR(plugin->GetParameter(0), 0.6f, 1e-6);
    EXPECT_EQ(plugin->Text(effGetParamDisplay, 0), "60.00");
}

using Edit = std::pair<VstInt32, float>;

// The host hears every gesture: begin edit, the values, end edit.
TEST_F(ModuleEditor, GesturesReachTheHostAsEdits) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    plugin->ClearRequests();
    Pointer(130, 220);  // HP CUT, parameter 0
    Button(true);
    Pointer(142, 220);
    Pointer(155, 220);
    Button(false);
    Idle(60);
    auto drag = Edits(0);
    ASSERT_GE(drag.size(), 3u);
    EXPECT_EQ(drag.front().first, audioMasterBeginEdit);
    EXPECT_EQ(drag.back().first, audioMasterEndEdit);
    for (std::size_t i = 1; i + 1 < drag.size(); ++i) EXPECT_EQ(drag[i].first, audioMasterAutomate) << i;
    EXPECT_NEAR(drag[drag.size() - 2].second, 0.6f, 1e-6);  // the final value

    Button(true, 3);  // right-click: reset to 50
    Button(false, 3);
    EXPECT_EQ(Edits(0), (std::vector<Edit>{{audioMasterBeginEdit, 0}, {audioMasterAutomate, 0.5f}, {audioMasterEndEdit, 0}}));
    Pointer(640, 200);  // the switch, parameter 4: OFF to ON
    Button(true);
    Button(false);
    EXPECT_EQ(Edits(4), (std::vector<Edit>{{audioMasterBeginEdit, 0}, {audioMasterAutomate, 0.0f}, {audioMasterEndEdit, 0}}));
}

// A tap (press and release between two idle calls) counts as a click.
TEST_F(ModuleEditor, ATapTogglesTheSwitchAndResetsAKnob) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    plugin->SetParameter(2, 0.25f);  // GAIN away from its default
    Pointer(640, 200);
    Tap(1);
    Idle(60);
    EXPECT_EQ(plugin->GetParameter(4), 0.0f);  // OFF to ON
    Pointer(250, 220);
    Tap(3);
    Idle(60);
    EXPECT_EQ(plugin->GetParameter(2), 1.0f);
}

// X buttons 4 and 5 are the wheel's notches up and down.
TEST_F(ModuleEditor, AWheelNotchTurnsTheKnobUnderThePointerOneStep) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    Pointer(130, 220);  // HP CUT at 50, parameter 0
    plugin->ClearRequests();
    Tap(4);
    Idle(20);
    EXPECT_EQ(plugin->Text(effGetParamDisplay, 0), "51.00");
    EXPECT_EQ(Edits(0), (std::vector<Edit>{
                            {audioMasterBeginEdit, 0}, {audioMasterAutomate, 0.51f}, {audioMasterEndEdit, 0}}));
    Tap(5);
    Tap(5);
    Idle(20);
    EXPECT_EQ(plugin->Text(effGetParamDisplay, 0), "49.00");
}

TEST_F(ModuleEditor, ADoubleClickResetsAKnob) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    plugin->SetParameter(2, 0.5f);  // GAIN at 0.55, away from its default, on the panel's grid
    Pointer(250, 220);
    plugin->ClearRequests();
    Button(true);
    Button(false);
    Button(true);
    Button(false);
    Idle(20);
    EXPECT_EQ(plugin->GetParameter(2), 1.0f);
    // The first click grabs the knob and lets it go; the second resets it.
    EXPECT_EQ(Edits(2), (std::vector<Edit>{{audioMasterBeginEdit, 0},
                                           {audioMasterEndEdit, 0},
                                           {audioMasterBeginEdit, 0},
                                           {audioMasterAutomate, 1.0f},
                                           {audioMasterEndEdit, 0}}));
}

// The readout box below the knobs appears while a knob is hovered and is
// gone again a while after the pointer has left the window.
TEST_F(ModuleEditor, HoveringAKnobShowsItsReadoutUntilThePointerHasLeft) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    const std::pair<int, int> box[] = {{262, 269}, {300, 276}, {360, 276}, {420, 276}, {457, 283}};
    std::vector<std::uint32_t> plain;
    for (auto [x, y] : box) plain.push_back(Shown(x, y));
    auto changed = [&] {
        int count = 0;
        for (std::size_t i = 0; i < std::size(box); ++i) count += Shown(box[i].first, box[i].second) != plain[i];
        return count;
    };
    Pointer(248, 220);  // entering, then onto GAIN
    Pointer(250, 220);
    Idle(20);
    EXPECT_EQ(changed(), static_cast<int>(std::size(box)));

    Pointer(1000, 700);  // out of the window
    const auto left = std::chrono::steady_clock::now();
    Idle(4);
    EXPECT_GT(changed(), 0) << "it stays a while";
    while (std::chrono::steady_clock::now() - left < std::chrono::seconds(2)) Idle(10);
    EXPECT_EQ(changed(), 0);
}

TEST_F(ModuleEditor, OpensAndClosesRepeatedlyAndClosesWithThePlugin) {
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(OpenEditor());
        Idle(3);
        EXPECT_NE(Child(), 0u);
        plugin->Dispatch(effEditClose);
        XSync(display, False);
        EXPECT_EQ(Child(), 0u);
    }
    ASSERT_TRUE(OpenEditor());
    Idle(3);
    plugin->Close();  // with the window still open
    XSync(display, False);
    EXPECT_EQ(Child(), 0u);
}

}  // namespace
