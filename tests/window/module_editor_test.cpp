// The built module's editor in a real X11 window: a test host opens it into a
// top-level window through effEditOpen, idles it, reads back the panel it
// shows, and turns a knob with pointer events synthesised through XTest.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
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
#include "window/editor_window.h"

namespace {

constexpr int kWidth = 736, kHeight = 312;

using ModuleEditor = window_testing::EditorWindow;

TEST_F(ModuleEditor, ThePanelIsShownInTheHostsWindow) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    ASSERT_NE(Child(), 0u);
    EXPECT_EQ(ChildSize(), (std::pair{kWidth, kHeight}));

    // The background image as the module embeds it, away from the controls.
    CBitmap* skin = CBitmap::DecodeFile(BRUMHOLD_SOURCE_DIR "/res/skin2.png");
    ASSERT_NE(skin, nullptr);
    for (auto [x, y] : {std::pair{30, 30}, std::pair{400, 120}, std::pair{700, 290}}) {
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

// A host that idles the editor seldom (every period ms, the first idle at
// phase ms) while the pointer acts at the times given: each idle draws a
// pass, with every transition since the last.
struct Act {
    int ms;
    std::function<void()> act;
};

void RunTimeline(ModuleEditor& test, const std::vector<Act>& acts, int period, int phase) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const int until = acts.back().ms + period;
    std::size_t next = 0;
    for (int idle = phase; idle <= until || next < acts.size();) {
        const bool acting = next < acts.size() && acts[next].ms < idle;
        std::this_thread::sleep_until(start + std::chrono::milliseconds(acting ? acts[next].ms : idle));
        if (acting) {
            acts[next++].act();
            XSync(test.display, False);
            continue;
        }
        test.plugin->Dispatch(effEditIdle);
        XSync(test.display, False);
        idle += period;
    }
}

// A double click's clicks 30 ms apart, and a fast drag let go before the
// next idle, with a pass between the press and its release: the release and
// the next press fall between the same two passes, as does the drag's last
// position and its release.
TEST_F(ModuleEditor, EveryPressReleaseAndLastHeldPositionCountsHoweverSeldomTheHostIdles) {
    ASSERT_TRUE(OpenEditor());
    Idle();
    auto button = [&](bool press) { return [this, press] { XTestFakeButtonEvent(display, 1, press, CurrentTime); }; };
    auto move = [&](int x, int y) {
        return [this, x, y] {
            int rootX = 0, rootY = 0;
            Window unused;
            XTranslateCoordinates(display, Child(), DefaultRootWindow(display), x, y, &rootX, &rootY, &unused);
            XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        };
    };
    for (auto [period, phase] : {std::pair{60, 10}, std::pair{75, 20}, std::pair{100, 15}}) {
        SCOPED_TRACE(::testing::Message() << "idle every " << period << " ms from " << phase << " ms");
        plugin->SetParameter(2, 0.5f);  // GAIN away from its default
        Pointer(250, 220);
        std::this_thread::sleep_for(std::chrono::milliseconds(450));  // the next press no double click's
        RunTimeline(*this, {{0, button(true)}, {30, button(false)}, {60, button(true)}, {90, button(false)}}, period,
                    phase);
        Idle(8);
        EXPECT_EQ(plugin->GetParameter(2), 1.0f) << "the double click resets GAIN";

        plugin->SetParameter(0, 0.5f);  // HP CUT at 50
        Pointer(130, 220);
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
        plugin->ClearRequests();
        RunTimeline(*this, {{0, button(true)}, {phase + 5, move(155, 220)}, {phase + 10, button(false)}}, period,
                    phase);
        Idle(8);
        EXPECT_EQ(Edits(0), (std::vector<Edit>{
                                {audioMasterBeginEdit, 0}, {audioMasterAutomate, 0.6f}, {audioMasterEndEdit, 0}}));
    }
}

// The readout box below the knobs appears while a knob is hovered, from the
// pointer's first move into the window, and is gone again a while after the
// pointer has left the window.
TEST_F(ModuleEditor, HoveringAKnobShowsItsReadoutUntilThePointerHasLeft) {
    // The pointer away from where the window opens: a window opened under
    // a pointer resting on a knob shows that knob's readout at once.
    const int screen = DefaultScreen(display);
    XTestFakeMotionEvent(display, screen, DisplayWidth(display, screen) - 1, DisplayHeight(display, screen) - 1,
                         CurrentTime);
    XSync(display, False);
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
    Pointer(250, 220);  // from outside straight onto GAIN: one move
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
