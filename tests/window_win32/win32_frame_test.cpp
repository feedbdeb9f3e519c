// The frame in a real Win32 window: a small test host makes a top-level
// window, the frame opens inside it as a child, and the test reads back
// what it shows and posts mouse messages to it, which the host's message
// loop delivers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gui/frame.h"
#include "support/recorded_call.h"
#include "window_win32/win32_host.h"

namespace {

constexpr int kWidth = 736;
constexpr int kHeight = 312;

using testing_support::Call;
using window_testing::Position;

std::uint32_t PatternAt(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x & 0xFF) << 16 | static_cast<std::uint32_t>(y & 0xFF) << 8 |
           static_cast<std::uint32_t>((x >> 8) * 16 + (y >> 8) * 64 + 5);
}

class PatternView : public CView {
public:
    PatternView() : CView({0, 0, kWidth, kHeight}) {}

    void draw(CDrawContext* context) override {
        ++draws;
        Canvas& canvas = context->canvas();
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
                canvas.pixels[static_cast<std::size_t>(y) * canvas.width + x] = PatternAt(x, y);
    }
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override {
        calls.push_back({"down", where.x, where.y, buttons});
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override {
        calls.push_back({"up", where.x, where.y, buttons});
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override {
        calls.push_back({"moved", where.x, where.y, buttons});
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override {
        calls.push_back({distance > 0 ? "wheel+" : "wheel-", where.x, where.y, buttons});
        return true;
    }

    int draws = 0;
    std::vector<Call> calls;
};

class Win32Frame : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowBackendFactory(nullptr);  // the platform's
        host = window_testing::CreateHostWindow();
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        if (frame) frame->forget();
        if (host) DestroyWindow(host);
        window_testing::PumpMessages();
    }

    void OpenFrame() {
        frame = new CFrame({0, 0, kWidth, kHeight}, host, nullptr);
        ASSERT_TRUE(frame->isOpen());
        view = new PatternView;
        frame->addView(view);
        ASSERT_TRUE(Pump([&] { return view->draws > 0; }));
    }
    void CloseFrame() {
        frame->forget();
        frame = nullptr;
        view = nullptr;
    }
    bool Pump(const std::function<bool()>& done) {
        return window_testing::PumpUntil([&] { frame->idle(); }, done);
    }
    HWND child() const { return static_cast<HWND>(frame->nativeWindow()); }

    void Post(UINT message, WPARAM keys, int x, int y) { PostMessageA(child(), message, keys, Position(x, y)); }
    void ExpectCalls(std::size_t count) {
        EXPECT_TRUE(Pump([&] { return view->calls.size() >= count; }))
            << "calls so far: " << ::testing::PrintToString(view->calls);
    }

    HWND host = nullptr;
    CFrame* frame = nullptr;
    PatternView* view = nullptr;
};

TEST_F(Win32Frame, IsAChildOfTheHostsWindowAndShowsTheCanvas) {
    OpenFrame();
    EXPECT_EQ(GetParent(child()), host);
    EXPECT_TRUE(GetWindowLongPtrA(child(), GWL_STYLE) & WS_CHILD);
    RECT client{};
    GetClientRect(child(), &client);
    EXPECT_EQ(client.right - client.left, kWidth);
    EXPECT_EQ(client.bottom - client.top, kHeight);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{300, 100}, std::pair{735, 311}, std::pair{517, 263}})
        EXPECT_EQ(window_testing::ShownPixel(child(), x, y), PatternAt(x, y) & 0xFFFFFFu) << x << "," << y;
}

TEST_F(Win32Frame, TranslatesMouseMessagesByTheDeliveryRules) {
    OpenFrame();
    // The pointer rests on the window, so the system's own leave tracking
    // agrees with the posted moves.
    POINT rest{100, 50};
    ClientToScreen(child(), &rest);
    SetCursorPos(rest.x, rest.y);
    for (int i = 0; i < 10; ++i) {
        window_testing::PumpMessages();
        Sleep(5);
    }
    Post(WM_MOUSELEAVE, 0, 0, 0);
    Pump([] { return true; });
    view->calls.clear();
    std::vector<Call> expected;

    Post(WM_MOUSEMOVE, 0, 100, 50);  // enters: marks hover only
    Post(WM_MOUSEMOVE, 0, 101, 52);
    expected.push_back({"moved", 101, 52, 0});
    ExpectCalls(expected.size());

    Post(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 10, 20);
    expected.push_back({"down", 10, 20, kLButton | kShift});
    ExpectCalls(expected.size());
    EXPECT_EQ(GetCapture(), child()) << "a press captures the mouse";

    Post(WM_MOUSEMOVE, MK_LBUTTON, 200, 80);
    Post(WM_MOUSEMOVE, MK_LBUTTON, -10, -5);  // outside the window, still the pressed view's
    Post(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 30, 40);
    Post(WM_LBUTTONUP, MK_RBUTTON, -10, -5);  // the first release reaches the view
    Post(WM_RBUTTONUP, 0, -10, -5);           // the second reaches nothing
    expected.push_back({"moved", 200, 80, kLButton});
    expected.push_back({"moved", -10, -5, kLButton});
    expected.push_back({"down", 30, 40, kLButton | kRButton});
    expected.push_back({"up", -10, -5, kRButton});
    ExpectCalls(expected.size());
    window_testing::PumpMessages();
    EXPECT_EQ(GetCapture(), nullptr) << "the release ends the capture";

    Post(WM_LBUTTONDOWN, MK_LBUTTON, 51, 60);
    Post(WM_LBUTTONUP, 0, 51, 60);
    Post(WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, 51, 60);
    Post(WM_LBUTTONUP, MK_CONTROL, 51, 60);
    Post(WM_MBUTTONDOWN, MK_MBUTTON, 52, 61);
    Post(WM_MBUTTONUP, 0, 52, 61);
    Post(WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), 53, 62);
    Post(WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), 53, 62);
    Post(WM_XBUTTONDBLCLK, MAKEWPARAM(MK_XBUTTON2, XBUTTON2), 54, 63);
    Post(WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), 54, 63);
    expected.push_back({"down", 51, 60, kLButton});
    expected.push_back({"up", 51, 60, 0});
    expected.push_back({"down", 51, 60, kLButton | kControl | kDoubleClick});
    expected.push_back({"up", 51, 60, kControl});
    expected.push_back({"down", 52, 61, kMButton});
    expected.push_back({"up", 52, 61, 0});
    expected.push_back({"down", 53, 62, kButton4});
    expected.push_back({"up", 53, 62, 0});
    expected.push_back({"down", 54, 63, kButton5 | kDoubleClick});
    expected.push_back({"up", 54, 63, 0});
    ExpectCalls(expected.size());

    Post(WM_MOUSELEAVE, 0, 0, 0);  // leaving clears the hover mark
    Post(WM_MOUSEMOVE, 0, 70, 70);
    Post(WM_MOUSEMOVE, 0, 71, 70);
    expected.push_back({"moved", 71, 70, 0});
    ExpectCalls(expected.size());

    POINT screen{71, 70};
    ClientToScreen(child(), &screen);
    PostMessageA(child(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), Position(screen.x, screen.y));
    PostMessageA(child(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), Position(screen.x, screen.y));
    expected.push_back({"wheel+", 71, 70, 0});
    expected.push_back({"wheel-", 71, 70, 0});
    ExpectCalls(expected.size());

    EXPECT_EQ(view->calls, expected);
}

TEST_F(Win32Frame, RepaintsFromTheLastCanvasWithoutDrawingAgain) {
    OpenFrame();
    const int drawn = view->draws;
    InvalidateRect(child(), nullptr, TRUE);
    UpdateWindow(child());
    for (int i = 0; i < 20; ++i) {
        window_testing::PumpMessages();
        frame->idle();
    }
    EXPECT_EQ(view->draws, drawn);
    EXPECT_EQ(window_testing::ShownPixel(child(), 400, 200), PatternAt(400, 200) & 0xFFFFFFu);
}

TEST_F(Win32Frame, OpensAndClosesRepeatedlyRegisteringItsClassOnce) {
    char className[128] = {};
    HINSTANCE instance = nullptr;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        OpenFrame();
        CFrame* second = new CFrame({0, 0, 100, 100}, host, nullptr);  // two windows of one class
        ASSERT_TRUE(second->isOpen());
        GetClassNameA(child(), className, sizeof className);
        char secondClass[128] = {};
        GetClassNameA(static_cast<HWND>(second->nativeWindow()), secondClass, sizeof secondClass);
        EXPECT_STREQ(className, secondClass);
        instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(child(), GWLP_HINSTANCE));
        second->forget();
        WNDCLASSEXA info{};
        info.cbSize = sizeof info;
        EXPECT_TRUE(GetClassInfoExA(instance, className, &info)) << "still in use";
        CloseFrame();
        EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr) << "the child window outlived its frame";
        EXPECT_FALSE(GetClassInfoExA(instance, className, &info)) << "registered after the last window closed";
    }
}

TEST_F(Win32Frame, RefusesMissingParentsAndSurvivesTheHostDestroyingItsWindow) {
    HWND gone = window_testing::CreateHostWindow();
    DestroyWindow(gone);
    for (HWND parent : {HWND{nullptr}, gone}) {
        frame = new CFrame({0, 0, kWidth, kHeight}, parent, nullptr);
        EXPECT_FALSE(frame->isOpen());
        CloseFrame();
    }
    OpenFrame();
    DestroyWindow(host);
    host = nullptr;
    frame->invalidate({0, 0, kWidth, kHeight});
    for (int i = 0; i < 5; ++i) frame->idle();
    CloseFrame();
}

}  // namespace
