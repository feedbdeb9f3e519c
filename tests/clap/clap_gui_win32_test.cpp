// The CLAP editor in a real Win32 window under Wine: a top-level window of
// the test's is the parent, the host's timer (or, for a host without one,
// the window's own) drives the idle work, and a knob is turned with mouse
// messages posted to the editor's window. The drag must reach the host as
// one gesture with the parameter's values.
#include <gtest/gtest.h>

#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "clap_test_host.h"
#include "presets/preset_library.h"
#include "window_win32/win32_host.h"

namespace {

using namespace claptest;
using window_testing::Position;

struct ClapWin32Editor : ::testing::Test {
    void SetUp() override {
        top = window_testing::CreateHostWindow();
        ASSERT_NE(top, nullptr);
    }
    // The instance, for a host with its timer or without.
    void Make(bool hostTimer) {
        host.offerTimer = hostTimer;
        clap = std::make_unique<ClapPlugin>(host);
        ASSERT_TRUE(clap->Ready());
        gui = clap->Gui();
        timer = clap->Extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        ASSERT_TRUE(gui && timer);
    }
    void TearDown() override {
        if (gui) gui->destroy(clap->Plugin());
        clap.reset();
        if (top) DestroyWindow(top);
        window_testing::PumpMessages();
    }
    bool Open() {
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_WIN32;
        window.win32 = top;
        return gui->create(clap->Plugin(), CLAP_WINDOW_API_WIN32, false) && gui->set_parent(clap->Plugin(), &window) &&
               gui->show(clap->Plugin());
    }
    // The host's loop: its messages (the window's own timer among them),
    // then its timers.
    void Idle(int times = 20) {
        for (int i = 0; i < times; ++i) {
            window_testing::PumpMessages();
            for (auto [id, period] : host.timers) timer->on_timer(clap->Plugin(), id);
            Sleep(5);
        }
    }
    HWND Child() const { return GetWindow(top, GW_CHILD); }
    void Post(UINT message, WPARAM keys, int x, int y) {
        PostMessageA(Child(), message, keys, Position(x, y));
        Idle(8);
    }
    // HP CUT dragged 25 pixels right: one gesture ending at 60.
    void ExpectDragGesture() {
        Post(WM_MOUSEMOVE, 0, 130, 220);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, 130, 220);
        Post(WM_MOUSEMOVE, MK_LBUTTON, 155, 220);  // 50 + 25 x 100 / 250
        Post(WM_LBUTTONUP, 0, 155, 220);
        Idle(60);
        EXPECT_GT(host.flushRequests, 0);
        InputEvents none;
        OutputEvents sent;
        clap->Flush(none, &sent);
        ASSERT_GE(sent.events.size(), 3u);
        EXPECT_EQ(sent.events.front(), (SentEvent{CLAP_EVENT_PARAM_GESTURE_BEGIN, 1, 0}));
        EXPECT_EQ(sent.events[sent.events.size() - 2], (SentEvent{CLAP_EVENT_PARAM_VALUE, 1, 60}));
        EXPECT_EQ(sent.events.back(), (SentEvent{CLAP_EVENT_PARAM_GESTURE_END, 1, 0}));
    }

    TestHost host;
    std::unique_ptr<ClapPlugin> clap;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timer = nullptr;
    HWND top = nullptr;
};

TEST_F(ClapWin32Editor, ShowsThePanelAndADragIsOneGesture) {
    Make(true);
    EXPECT_TRUE(gui->is_api_supported(clap->Plugin(), CLAP_WINDOW_API_WIN32, false));
    EXPECT_FALSE(gui->is_api_supported(clap->Plugin(), CLAP_WINDOW_API_X11, false));
    EXPECT_EQ(clap->Extension<void>(CLAP_EXT_POSIX_FD_SUPPORT), nullptr);
    ASSERT_TRUE(Open());
    EXPECT_EQ(host.timers.size(), 1u);
    Idle();
    ASSERT_NE(Child(), nullptr);
    RECT client{};
    GetClientRect(Child(), &client);
    EXPECT_EQ(client.right, 736);
    EXPECT_EQ(client.bottom, 312);

    int w = 0, h = 0, channels = 0;
    stbi_uc* skin = stbi_load(BRUMHOLD_SOURCE_DIR "/res/skin2.png", &w, &h, &channels, 3);
    ASSERT_NE(skin, nullptr);
    for (auto [x, y] : {std::pair{30, 30}, std::pair{400, 120}, std::pair{700, 290}}) {
        const stbi_uc* p = skin + 3 * (y * w + x);
        const std::uint32_t expected = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        EXPECT_EQ(window_testing::ShownPixel(Child(), x, y), expected) << x << "," << y;
    }
    stbi_image_free(skin);

    ExpectDragGesture();

    gui->destroy(clap->Plugin());
    gui = nullptr;
    EXPECT_EQ(Child(), nullptr);
    EXPECT_TRUE(host.timers.empty());
}

TEST_F(ClapWin32Editor, WithoutTheHostsTimerTheWindowsOwnIdlesIt) {
    Make(false);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(host.timers.empty());
    Idle();
    ASSERT_NE(Child(), nullptr);
    ExpectDragGesture();
    gui->hide(clap->Plugin());
    gui->show(clap->Plugin());
    gui->destroy(clap->Plugin());
    gui = nullptr;
    window_testing::PumpMessages();
    EXPECT_EQ(Child(), nullptr);
}

// The preset bar's next arrow (606..630, 46..68) under the window's own
// timer: the preset it loads reaches the host as loaded, by its load key.
TEST_F(ClapWin32Editor, APresetChosenInTheEditorIsToldToTheHost) {
    Make(false);
    ASSERT_TRUE(Open());
    Idle();
    Post(WM_MOUSEMOVE, 0, 618, 57);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 618, 57);
    Post(WM_LBUTTONUP, 0, 618, 57);
    Idle(20);
    const presets::Program& first = presets::Factory().front();
    EXPECT_EQ(host.presetReports, std::vector<TestHost::PresetReport>(
                                      {{false, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "(null)", first.name, ""}}));
    EXPECT_EQ(clap->SavedState(), std::vector<unsigned char>(first.state.begin(), first.state.end()));
}

}  // namespace
