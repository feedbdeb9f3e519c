// The VST 3 editor in a real Win32 window under Wine, as a Windows host
// shows it: a view attached to a window of the test's own as a child,
// driven only by the host's message loop (the view's own window timer),
// showing the embedded panel and reporting a knob turned with posted mouse
// messages as begin, perform and end edit.
#include <gtest/gtest.h>

#include "platform/gui/bitmap.h"
#include "vst3_test_host.h"
#include "window_win32/win32_host.h"

namespace {

using host3::HandlerCall;
using window_testing::Position;

struct Vst3Win32Editor : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(plugin.Ready());
        top = window_testing::CreateHostWindow();
        ASSERT_NE(top, nullptr);
        view = plugin.controller->createView(vst3::kEditorViewType);
        ASSERT_NE(view, nullptr);
        view->setFrame(&frame);
    }
    void TearDown() override {
        if (view) {
            view->removed();
            view->setFrame(nullptr);
            EXPECT_EQ(view->release(), 0u);
        }
        if (top) DestroyWindow(top);
        window_testing::PumpMessages();
    }
    // Only the message loop runs: no idle call of the host's.
    void Loop(int times = 20) {
        for (int i = 0; i < times; ++i) {
            window_testing::PumpMessages();
            Sleep(5);
        }
    }
    HWND Child() const { return GetWindow(top, GW_CHILD); }
    void Post(UINT message, WPARAM keys, int x, int y) {
        PostMessageA(Child(), message, keys, Position(x, y));
        Loop(8);
    }

    vst3test::Vst3Plugin plugin;
    host3::PlugFrame frame;
    HWND top = nullptr;
    vst3::IPlugView* view = nullptr;
};

TEST_F(Vst3Win32Editor, ShowsThePanelAndReportsADragAsOneEdit) {
    EXPECT_EQ(view->isPlatformTypeSupported(vst3::kPlatformTypeHWND), vst3::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(vst3::kPlatformTypeX11EmbedWindowID), vst3::kResultFalse);
    ASSERT_EQ(view->attached(top, vst3::kPlatformTypeHWND), vst3::kResultOk);
    Loop();
    ASSERT_NE(Child(), nullptr);
    RECT client{};
    GetClientRect(Child(), &client);
    EXPECT_EQ(client.right, 736);
    EXPECT_EQ(client.bottom, 312);
    CBitmap* skin = CBitmap::DecodeFile(BRUMHOLD_SOURCE_DIR "/res/skin2.png");
    ASSERT_NE(skin, nullptr);
    for (auto [x, y] : {std::pair{30, 30}, std::pair{400, 120}, std::pair{700, 290}})
        EXPECT_EQ(window_testing::ShownPixel(Child(), x, y), skin->pixels()[y * 736 + x] & 0xFFFFFFu) << x << "," << y;
    skin->forget();

    Post(WM_MOUSEMOVE, 0, 130, 220);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 130, 220);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 155, 220);  // 25 pixels right: 50 + 25 x 100 / 250
    Post(WM_LBUTTONUP, 0, 155, 220);
    Loop(60);
    const auto& calls = plugin.handler.calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), (HandlerCall{HandlerCall::kBegin, 0}));
    EXPECT_EQ(calls.back(), (HandlerCall{HandlerCall::kEnd, 0}));
    EXPECT_EQ(calls[calls.size() - 2].kind, HandlerCall::kPerform);
    EXPECT_DOUBLE_EQ(calls[calls.size() - 2].value, 0.6);

    EXPECT_EQ(view->removed(), vst3::kResultOk);
    EXPECT_EQ(Child(), nullptr);
}

TEST_F(Vst3Win32Editor, TakesTheHostsContentScale) {
    void* object = nullptr;
    ASSERT_EQ(view->queryInterface(vst3::kIPlugViewContentScaleSupportIid.bytes, &object), vst3::kResultOk);
    auto* scaling = static_cast<vst3::IPlugViewContentScaleSupport*>(object);
    EXPECT_EQ(scaling->setContentScaleFactor(2.0f), vst3::kResultTrue);  // before the window: its size
    vst3::ViewRect size{};
    ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
    EXPECT_EQ(size.right, 1472);
    EXPECT_EQ(size.bottom, 624);
    ASSERT_EQ(view->attached(top, vst3::kPlatformTypeHWND), vst3::kResultOk);
    Loop();
    EXPECT_EQ(scaling->setContentScaleFactor(1.0f), vst3::kResultTrue);  // while open: through the frame
    ASSERT_FALSE(frame.resizes.empty());
    EXPECT_EQ(frame.resizes.back().right, 736);
    EXPECT_EQ(frame.resizes.back().bottom, 312);
    scaling->release();
}

}  // namespace
