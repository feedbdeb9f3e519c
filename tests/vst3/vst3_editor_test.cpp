// The VST 3 editor in a real X11 window under a virtual display, as a host
// shows it: a view from createView, attached to a window of the test's own,
// driven only by the timers and descriptor handlers it registers with the
// host's run loop (found through the frame). A knob dragged with pointer
// events synthesised through XTest must reach the host as begin, perform
// and end edit; a content scale resizes the view through the frame.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdint>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "platform/gui/backend/x11_image.h"
#include "presets/preset_library.h"
#include "vst3_test_host.h"
#include "window/x_display.h"

namespace {

using host3::HandlerCall;

struct Vst3Editor : ::testing::Test {
    void SetUp() override {
        // Kept mapped after the host unloads it, as hosts keep plug-in
        // binaries: the editor's font lookup leaves fontconfig's
        // configuration cached in its globals, which would read as leaks
        // once unmapped.
        static void* kept = dlopen(host3::BundleBinary(BRUMHOLD_VST3_BUNDLE, "brumhold").c_str(),
                                   RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(kept, nullptr);
        display = window_testing::SharedDisplay();
        REQUIRE_X_DISPLAY(display);
        top = window_testing::MapHostWindow(display, 1600, 700);
        ASSERT_TRUE(plugin.Ready());
        view = plugin.controller->createView(vst3::kEditorViewType);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        if (view) {
            view->removed();
            view->setFrame(nullptr);
            EXPECT_EQ(view->release(), 0u);
        }
        if (display && top) XDestroyWindow(display, top);
    }
    void* Parent() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(top)); }
    Window PanelWindow() const {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, top, &root, &parent, &children, &count);
        const Window panel = count > 0 ? children[0] : 0;
        if (children) XFree(children);
        return panel;
    }
    // The host's loop turning a few times.
    void Idle(int times = 20) {
        for (int i = 0; i < times; ++i) {
            XSync(display, False);
            frame.RunOnce();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void Pointer(int x, int y) {
        int rootX = 0, rootY = 0;
        Window unused;
        XTranslateCoordinates(display, PanelWindow(), DefaultRootWindow(display), x, y, &rootX, &rootY, &unused);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        Idle(8);
    }
    void Button(bool press) {
        XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
        Idle(8);
    }
    void Drag(int fromX, int toX, int y) {
        Pointer(fromX, y);
        Button(true);
        Pointer((fromX + toX) / 2, y);
        Pointer(toX, y);
        Button(false);
        Idle(30);
    }
    // The background pixel at panel position (x, y), as the art for the scale has it.
    void ExpectArt(int scale) {
        int width = 0, height = 0, channels = 0;
        const char* art = scale == 1 ? BRUMHOLD_SOURCE_DIR "/res/skin2.png" : BRUMHOLD_SOURCE_DIR "/res/skin2_2x.png";
        stbi_uc* skin = stbi_load(art, &width, &height, &channels, 3);
        ASSERT_NE(skin, nullptr);
        for (auto [x, y] : {std::pair{30, 30}, std::pair{400, 120}, std::pair{700, 290}}) {
            const stbi_uc* p = skin + 3 * (scale * y * width + scale * x);
            const std::uint32_t expected = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
            const auto shown = x11_image::ReadWindow(display, PanelWindow(), scale * x, scale * y, 1, 1);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0] & 0xFFFFFFu, expected) << "scale " << scale << " at " << x << "," << y;
        }
        stbi_image_free(skin);
    }

    Display* display = nullptr;
    Window top = 0;
    vst3test::Vst3Plugin plugin;
    host3::PlugFrame frame;
    vst3::IPlugView* view = nullptr;
};

TEST_F(Vst3Editor, OpensInTheHostsWindowDrawsAndReportsADragAsOneEdit) {
    EXPECT_EQ(view->isPlatformTypeSupported(vst3::kPlatformTypeX11EmbedWindowID), vst3::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(vst3::kPlatformTypeHWND), vst3::kResultFalse);
    EXPECT_EQ(view->attached(Parent(), vst3::kPlatformTypeHWND), vst3::kResultFalse);
    ASSERT_EQ(view->setFrame(&frame), vst3::kResultOk);
    vst3::ViewRect size{};
    ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
    EXPECT_EQ(size.right - size.left, 736);
    EXPECT_EQ(size.bottom - size.top, 312);
    ASSERT_EQ(view->attached(Parent(), vst3::kPlatformTypeX11EmbedWindowID), vst3::kResultOk);
    EXPECT_EQ(view->attached(Parent(), vst3::kPlatformTypeX11EmbedWindowID), vst3::kResultFalse);  // once
    // Driven by the host's loop: one timer, and the window's events.
    ASSERT_EQ(frame.timers.size(), 1u);
    EXPECT_EQ(frame.timers[0].second, 16u);
    ASSERT_EQ(frame.events.size(), 1u);
    EXPECT_GE(frame.events[0].second, 0);
    ASSERT_NE(PanelWindow(), 0u);
    Idle();
    ExpectArt(1);

    Drag(130, 155, 220);  // HP CUT, 25 pixels right: 50 + 25 x 100 / 250 = 60
    const auto& calls = plugin.handler.calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), (HandlerCall{HandlerCall::kBegin, 0}));
    EXPECT_EQ(calls.back(), (HandlerCall{HandlerCall::kEnd, 0}));
    for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].kind, HandlerCall::kPerform);
        EXPECT_EQ(calls[i].id, 0u);
    }
    EXPECT_DOUBLE_EQ(calls[calls.size() - 2].value, 0.6);
    EXPECT_DOUBLE_EQ(plugin.controller->getParamNormalized(0), 0.6);

    // A value the host sets moves the knob: the next drag starts from it.
    plugin.controller->setParamNormalized(0, 0.2);
    plugin.handler.calls.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(450));  // no double click
    Drag(130, 155, 220);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_DOUBLE_EQ(calls[calls.size() - 2].value, 0.3);

    EXPECT_EQ(view->removed(), vst3::kResultOk);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_TRUE(frame.events.empty());
    EXPECT_EQ(PanelWindow(), 0u);
}

// The host's content scale: the view asks the frame for the scaled size
// and draws from the 2x art.
TEST_F(Vst3Editor, TakesTheHostsContentScale) {
    void* object = nullptr;
    ASSERT_EQ(view->queryInterface(vst3::kIPlugViewContentScaleSupportIid.bytes, &object), vst3::kResultOk);
    auto* scaling = static_cast<vst3::IPlugViewContentScaleSupport*>(object);
    ASSERT_EQ(view->setFrame(&frame), vst3::kResultOk);
    ASSERT_EQ(view->attached(Parent(), vst3::kPlatformTypeX11EmbedWindowID), vst3::kResultOk);
    Idle();
    EXPECT_EQ(scaling->setContentScaleFactor(2.0f), vst3::kResultTrue);
    ASSERT_FALSE(frame.resizes.empty());
    EXPECT_EQ(frame.resizes.back().right, 1472);
    EXPECT_EQ(frame.resizes.back().bottom, 624);
    vst3::ViewRect size{};
    ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
    EXPECT_EQ(size.right, 1472);
    Idle();
    ExpectArt(2);
    scaling->release();
}

// A preset the editor's bar loads moves the host's program parameter to
// it, and the host hears that the parameters changed.
TEST_F(Vst3Editor, APresetFromThePresetBarMovesTheProgramParameter) {
    constexpr vst3::ParamID kProgram = 1001;
    ASSERT_EQ(view->setFrame(&frame), vst3::kResultOk);
    ASSERT_EQ(view->attached(Parent(), vst3::kPlatformTypeX11EmbedWindowID), vst3::kResultOk);
    Idle();
    plugin.handler.calls.clear();
    Pointer(618, 57);  // the bar's next arrow
    Button(true);
    Button(false);
    Idle(30);
    const std::vector<unsigned char> state = plugin.Chunk();
    const std::vector<presets::Program>& factory = presets::Factory();
    const auto loaded = std::find_if(factory.begin(), factory.end(), [&](const presets::Program& p) {
        return std::equal(p.state.begin(), p.state.end(), state.begin(), state.end());
    });
    ASSERT_NE(loaded, factory.end());
    EXPECT_EQ(plugin.Text(kProgram, plugin.controller->getParamNormalized(kProgram)), loaded->name);
    EXPECT_GE(plugin.handler.Restarts(vst3::kParamValuesChanged), 1);
}

// Without a parent window, or after the component is gone, nothing opens.
TEST_F(Vst3Editor, NeedsAParentWindow) {
    EXPECT_EQ(view->attached(nullptr, vst3::kPlatformTypeX11EmbedWindowID), vst3::kResultFalse);
    EXPECT_EQ(view->removed(), vst3::kResultFalse);
    // A view of a component that terminates closes with it.
    ASSERT_EQ(view->attached(Parent(), vst3::kPlatformTypeX11EmbedWindowID), vst3::kResultOk);
    plugin.component->terminate();
    EXPECT_EQ(view->removed(), vst3::kResultFalse);
}

}  // namespace
