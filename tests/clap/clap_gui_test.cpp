// The CLAP editor in a real X11 window under a virtual X display: the test
// host's window is the parent, the host's timer and its watch of the
// window's X connection drive the idle work, and a knob is dragged with
// pointer events synthesised through XTest. The drag must reach the host as
// one gesture with the parameter's values, through a flush while inactive
// and through the process call while processing.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "clap_test_host.h"
#include "effect/controls.h"
#include "effect/state_slots.h"
#include "platform/gui/backend/x11_image.h"
#include "presets/preset_library.h"
#include "window/x_display.h"

namespace {

using namespace claptest;

constexpr clap_id kCutoffId = 1;  // the slider number of Input HP Cutoff

// The editor in a host with the params extension, or one without it.
struct EditorInHost : ::testing::Test {
    explicit EditorInHost(bool withParams) : host(withParams) {}
    void SetUp() override {
        display = window_testing::SharedDisplay();
        REQUIRE_X_DISPLAY(display);
        top = window_testing::MapHostWindow(display, 1600, 700);
        ASSERT_TRUE(clap.Ready());
        gui = clap.Gui();
        ASSERT_NE(gui, nullptr);
        timer = clap.Extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        fd = clap.Extension<clap_plugin_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
        ASSERT_TRUE(timer && fd);
    }
    void TearDown() override {
        if (gui) gui->destroy(clap.Plugin());
        if (display && top) XDestroyWindow(display, top);
    }

    // create, the scale, set_parent and show, as hosts embed an editor.
    bool Open(double scale = 0) {
        if (!gui->create(clap.Plugin(), CLAP_WINDOW_API_X11, false)) return false;
        if (scale > 0 && !gui->set_scale(clap.Plugin(), scale)) return false;
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = top;
        if (!gui->set_parent(clap.Plugin(), &window) || !gui->show(clap.Plugin())) return false;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, top, &root, &parent, &children, &count);
        if (count == 1) editor = children[0];
        if (children) XFree(children);
        return editor != 0;
    }
    // The host's event loop: its timers fire, and a watched descriptor
    // that is readable is reported.
    void Idle(int times = 20) {
        for (int i = 0; i < times; ++i) {
            for (int watched : host.fds) {
                pollfd p{watched, POLLIN, 0};
                if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
                    fd->on_fd(clap.Plugin(), watched, CLAP_POSIX_FD_READ);
                }
            }
            for (auto [id, period] : host.timers) timer->on_timer(clap.Plugin(), id);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void Pointer(int x, int y) {
        int rootX = 0, rootY = 0;
        Window unused;
        XTranslateCoordinates(display, editor, DefaultRootWindow(display), x, y, &rootX, &rootY, &unused);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XSync(display, False);
        Idle(8);
    }
    void Button(bool press) {
        XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
        XSync(display, False);
        Idle(8);
    }
    void Click(int x, int y) {
        Pointer(x, y);
        Button(true);
        Button(false);
        Idle(20);
    }
    void Drag(int fromX, int toX, int y) {
        Pointer(fromX, y);
        Button(true);
        Pointer((fromX + toX) / 2, y);
        Pointer(toX, y);
        Button(false);
        Idle(60);
    }

    // The gesture: begin, values of the one parameter, end.
    static void ExpectGesture(const std::vector<SentEvent>& events, clap_id param, double last) {
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front(), (SentEvent{CLAP_EVENT_PARAM_GESTURE_BEGIN, param, 0}));
        EXPECT_EQ(events.back(), (SentEvent{CLAP_EVENT_PARAM_GESTURE_END, param, 0}));
        for (std::size_t i = 1; i + 1 < events.size(); ++i) {
            EXPECT_EQ(events[i].type, CLAP_EVENT_PARAM_VALUE);
            EXPECT_EQ(events[i].param, param);
        }
        EXPECT_EQ(events[events.size() - 2].value, last);
    }

    TestHost host;
    ClapPlugin clap{host};
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timer = nullptr;
    const clap_plugin_posix_fd_support_t* fd = nullptr;
    Display* display = nullptr;
    Window top = 0;
    Window editor = 0;
};

struct ClapEditor : EditorInHost {
    ClapEditor() : EditorInHost(true) {}
};

struct ClapEditorWithoutHostParams : EditorInHost {
    ClapEditorWithoutHostParams() : EditorInHost(false) {}
};

TEST_F(ClapEditor, EmbeddedInX11AtAFixedSize) {
    const clap_plugin_t* p = clap.Plugin();
    EXPECT_TRUE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_WIN32, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->get_preferred_api(p, &api, &floating));
    EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE(floating);
    EXPECT_FALSE(gui->create(p, CLAP_WINDOW_API_X11, true));
    std::uint32_t width = 0, height = 0;
    EXPECT_FALSE(gui->get_size(p, &width, &height));  // nothing created

    ASSERT_TRUE(Open());
    ASSERT_TRUE(gui->get_size(p, &width, &height));
    EXPECT_EQ(width, 736u);
    EXPECT_EQ(height, 312u);
    EXPECT_FALSE(gui->can_resize(p));
    EXPECT_TRUE(gui->set_size(p, 736, 312));
    EXPECT_FALSE(gui->set_size(p, 800, 312));
    EXPECT_FALSE(gui->create(p, CLAP_WINDOW_API_X11, false));  // once
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(host.fds.size(), 1u);

    gui->hide(p);
    EXPECT_TRUE(host.timers.empty());
    gui->show(p);
    EXPECT_EQ(host.timers.size(), 1u);
    gui->destroy(p);
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.fds.empty());
    gui = nullptr;
}

// The panel's art at both densities, away from the controls, pixel for
// pixel as the image file for the scale has it; a scale change while open
// asks the host for the new size.
TEST_F(ClapEditor, DrawsThePanelAtTheHostsScale) {
    for (int scale : {1, 2}) {
        ASSERT_TRUE(Open(scale));
        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE(gui->get_size(clap.Plugin(), &width, &height));
        EXPECT_EQ(width, 736u * scale);
        EXPECT_EQ(height, 312u * scale);
        Idle();
        int w = 0, h = 0, channels = 0;
        const char* art = scale == 1 ? BRUMHOLD_SOURCE_DIR "/res/skin2.png" : BRUMHOLD_SOURCE_DIR "/res/skin2_2x.png";
        stbi_uc* skin = stbi_load(art, &w, &h, &channels, 3);
        ASSERT_NE(skin, nullptr);
        for (auto [x, y] : {std::pair{30, 30}, std::pair{400, 120}, std::pair{700, 290}}) {
            const stbi_uc* px = skin + 3 * (scale * y * w + scale * x);
            const std::uint32_t expected = (std::uint32_t{px[0]} << 16) | (std::uint32_t{px[1]} << 8) | px[2];
            const std::vector<std::uint32_t> shown = x11_image::ReadWindow(display, editor, scale * x, scale * y, 1, 1);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0] & 0xFFFFFFu, expected) << "scale " << scale << " at " << x << "," << y;
        }
        stbi_image_free(skin);
        if (scale == 2) {
            host.resizeRequests.clear();
            ASSERT_TRUE(gui->set_scale(clap.Plugin(), 1));
            ASSERT_FALSE(host.resizeRequests.empty());
            EXPECT_EQ(host.resizeRequests.back(), std::make_pair(736u, 312u));
        }
        gui->destroy(clap.Plugin());
        editor = 0;
    }
}

// The watched descriptor is the window's X connection: the pointer moving
// in makes it readable, and the plug-in's call drains it.
TEST_F(ClapEditor, TheWindowsEventsWakeTheHostsWatch) {
    ASSERT_TRUE(Open());
    Idle();
    ASSERT_EQ(host.fds.size(), 1u);
    int rootX = 0, rootY = 0;
    Window unused;
    XTranslateCoordinates(display, editor, DefaultRootWindow(display), 20, 20, &rootX, &rootY, &unused);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
    pollfd p{host.fds[0], POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 2000), 0);
    fd->on_fd(clap.Plugin(), host.fds[0], CLAP_POSIX_FD_READ);
    p.revents = 0;
    EXPECT_EQ(poll(&p, 1, 0), 0);
    fd->on_fd(clap.Plugin(), host.fds[0] + 1000, CLAP_POSIX_FD_READ);  // not ours: nothing
}

TEST_F(ClapEditor, ADragIsOneGestureThroughAFlushOrTheProcessCall) {
    ASSERT_TRUE(Open());
    Idle();
    Drag(130, 155, 220);  // HP CUT, 25 pixels right: 50 + 25 x 100 / 250
    EXPECT_GT(host.flushRequests, 0);
    EXPECT_GT(host.dirtyMarks, 0);
    InputEvents none;
    OutputEvents sent;
    clap.Flush(none, &sent);
    ExpectGesture(sent.events, kCutoffId, 60);
    EXPECT_EQ(clap.Value(kCutoffId), 60);

    // Processing, the edits go out with the next process call; a list that
    // takes only some keeps the rest for the next call.
    ASSERT_TRUE(clap.Activate());
    Drag(130, 105, 220);
    float zeros[64] = {}, out0[64], out1[64];
    float* in[2] = {zeros, zeros};
    float* out[2] = {out0, out1};
    OutputEvents first, rest;
    first.room = 1;
    clap.Process(in, out, 64, nullptr, &first);
    clap.Process(in, out, 64, nullptr, &rest);
    ASSERT_EQ(first.events.size(), 1u);
    rest.events.insert(rest.events.begin(), first.events.front());
    ExpectGesture(rest.events, kCutoffId, 50);
}

// The preset bar's arrows (at scale 1: previous at 318..342, next at
// 606..630, both 46..68) load presets; each reaches the host's preset-load
// extension as loaded, a factory preset by its load key, a user preset by
// its file, so the host's browser follows the editor. A preset the host
// loaded itself is not told back to it.
TEST_F(ClapEditor, APresetChosenInTheEditorIsToldToTheHostAsLoaded) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("brumhold-clap-gui-" + std::to_string(getpid()));
    fs::remove_all(data);
    const char* was = std::getenv("XDG_DATA_HOME");
    const std::string kept = was ? was : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    presets::State mine = presets::Factory().front().state;
    mine[40] ^= 0x01;
    std::string error;
    ASSERT_TRUE(presets::SaveUser("Mine", mine, error)) << error;
    const std::string mineFile = (presets::UserFolder() / "Mine.fxp").string();

    ASSERT_TRUE(Open());
    Idle();
    using Report = TestHost::PresetReport;
    const std::vector<presets::Program>& factory = presets::Factory();
    Click(618, 57);  // next: the first factory preset
    Click(330, 57);  // previous, round the list: the user's
    Click(330, 57);  // previous: the last factory preset
    EXPECT_EQ(host.presetReports,
              std::vector<Report>({{false, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "(null)", factory.front().name, ""},
                                   {false, CLAP_PRESET_DISCOVERY_LOCATION_FILE, mineFile, "(null)", ""},
                                   {false, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "(null)", factory.back().name, ""}}));
    EXPECT_EQ(clap.SavedState(), std::vector<unsigned char>(factory.back().state.begin(), factory.back().state.end()));

    host.presetReports.clear();
    ASSERT_TRUE(clap.PresetLoad()->from_location(clap.Plugin(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                                 factory[2].name.c_str()));
    Idle();
    EXPECT_EQ(host.presetReports.size(), 1u);  // the load's own notice, nothing from the editor after it

    if (kept.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    fs::remove_all(data);
}

// A preset picked with the preset bar's next arrow (at scale 1, 606..630 x
// 46..68) reaches the host as a gesture for each parameter it changes, and
// the host's state is marked changed; a host without the params extension
// is asked to process, and the values come with the process call.
void PickingAPresetReachesTheHost(EditorInHost& test) {
    ASSERT_TRUE(test.Open());
    test.Idle();
    const presets::Program& first = presets::Factory().front();
    std::vector<SentEvent> expected;
    for (const Control& control : kControls) {
        const auto id = static_cast<clap_id>(control.slider);
        const double value = state_slots::Value(first.state, control.slider);
        if (test.clap.Value(id) == value) continue;
        expected.push_back({CLAP_EVENT_PARAM_GESTURE_BEGIN, id, 0});
        expected.push_back({CLAP_EVENT_PARAM_VALUE, id, value});
        expected.push_back({CLAP_EVENT_PARAM_GESTURE_END, id, 0});
    }
    ASSERT_FALSE(expected.empty());
    test.host.dirtyMarks = 0;
    test.Click(618, 57);
    EXPECT_GT(test.host.dirtyMarks, 0);
    EXPECT_EQ(test.host.processRequests > 0, !test.host.offerParams);
    EXPECT_EQ(test.host.flushRequests > 0, test.host.offerParams);
    ASSERT_TRUE(test.clap.Activate());
    float zeros[64] = {}, out0[64], out1[64];
    float* in[2] = {zeros, zeros};
    float* out[2] = {out0, out1};
    OutputEvents sent;
    test.clap.Process(in, out, 64, nullptr, &sent);
    EXPECT_EQ(sent.events, expected);
}

TEST_F(ClapEditor, APresetPickedInTheBarReachesTheHostsParameters) { PickingAPresetReachesTheHost(*this); }

TEST_F(ClapEditorWithoutHostParams, APresetPickedInTheBarReachesTheHostThroughProcess) {
    PickingAPresetReachesTheHost(*this);
}

TEST(ClapEditorHost, NoEditorWithoutTheHostsTimer) {
    TestHost host;
    host.offerTimer = false;
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready());
    EXPECT_FALSE(clap.Gui()->create(clap.Plugin(), CLAP_WINDOW_API_X11, false));
}

}  // namespace
