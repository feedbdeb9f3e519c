// The frame in a real X11 window: a small test host makes a top-level
// window, the frame opens inside it, and the test reads back what it shows
// and drives it with pointer events synthesised by the XTest extension.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/backend/x11_image.h"
#include "platform/gui/frame.h"
#include "window/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "support/recorded_call.h"

namespace {

constexpr int kWidth = 736;
constexpr int kHeight = 312;

using testing_support::Call;

// A block filled through the drawing context on top of a gradient written
// straight into the canvas, whose pixels each differ from their neighbours
// in both directions and in every channel, so offsets, flips and swapped
// channels all show.
constexpr CRect kBlock{600, 200, 700, 300};
constexpr CColor kBlockColor{12, 200, 99, 255};

std::uint32_t PatternAt(int x, int y) {
    if (kBlock.contains({static_cast<double>(x), static_cast<double>(y)}))
        return 0xFF000000u | std::uint32_t{kBlockColor.red} << 16 | std::uint32_t{kBlockColor.green} << 8 |
               kBlockColor.blue;
    auto red = static_cast<std::uint32_t>(x & 0xFF);
    auto green = static_cast<std::uint32_t>(y & 0xFF);
    auto blue = static_cast<std::uint32_t>((x >> 8) * 16 + (y >> 8) * 64 + 5);
    return 0xFF000000u | red << 16 | green << 8 | blue;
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
        context->setFillColor(kBlockColor);
        context->drawRect(kBlock, kDrawFilled);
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
    void onMouseEntered(CPoint& where, const std::int32_t& buttons) override {
        calls.push_back({"entered", where.x, where.y, buttons});
    }
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override {
        calls.push_back({distance > 0 ? "wheel+" : "wheel-", where.x, where.y, buttons});
        return true;
    }

    int draws = 0;
    std::vector<Call> calls;
};

class X11Frame : public ::testing::Test {
protected:
    void SetUp() override {
        display = window_testing::SharedDisplay();
        REQUIRE_X_DISPLAY(display);
        SetWindowBackendFactory(nullptr);  // the platform's
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 20, 30, 800, 400, 0, 0, 0x808080);
        XSelectInput(display, host, StructureNotifyMask);
        XMapWindow(display, host);
        ASSERT_TRUE(WaitForEvent(MapNotify, host));
    }
    void TearDown() override {
        if (frame) frame->forget();
        if (!display) return;
        if (host) XDestroyWindow(display, host);
        XSync(display, False);
    }

    bool WaitForEvent(int type, Window window) {
        for (int i = 0; i < 400; ++i) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == type && event.xany.window == window) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // A frame in the host window with a new pattern view, shown at least once.
    void OpenFrame() {
        frame = new CFrame({0, 0, kWidth, kHeight}, reinterpret_cast<void*>(static_cast<std::uintptr_t>(host)), nullptr);
        ASSERT_TRUE(frame->isOpen());
        view = new PatternView;
        frame->addView(view);
        ASSERT_TRUE(PumpUntil([&] { return view->draws > 0; }));
    }
    void CloseFrame() {
        frame->forget();
        frame = nullptr;
        view = nullptr;
    }

    bool PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 200; ++i) {
            frame->idle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    Window child() const { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(frame->nativeWindow())); }

    // Counts the pixels of the child window that differ from the pattern.
    long MismatchedPixels() {
        std::vector<std::uint32_t> shown = x11_image::ReadWindow(display, child(), 0, 0, kWidth, kHeight);
        if (shown.empty()) return -1;
        long mismatched = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (shown[static_cast<std::size_t>(y * kWidth + x)] != (PatternAt(x, y) & 0xFFFFFFu)) ++mismatched;
        return mismatched;
    }

    // Whether the child window shows the pattern, allowing the server a
    // moment to take the frame's image.
    bool ShowsThePattern() {
        long mismatched = -1;
        for (int i = 0; i < 100 && mismatched != 0; ++i) {
            mismatched = MismatchedPixels();
            if (mismatched != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(mismatched, 0);
        return mismatched == 0;
    }

    // Moves the pointer to (x, y) of the child window.
    void PointerTo(int x, int y) {
        int rootX = 0, rootY = 0;
        Window unused;
        XTranslateCoordinates(display, child(), DefaultRootWindow(display), x, y, &rootX, &rootY, &unused);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XSync(display, False);
    }
    void Button(unsigned button, bool press) {
        XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
        XSync(display, False);
    }
    void Key(KeySym key, bool press) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), press ? True : False, CurrentTime);
        XSync(display, False);
    }
    // Lets the frame handle events until the view has count calls.
    void ExpectCalls(std::size_t count) {
        EXPECT_TRUE(PumpUntil([&] { return view->calls.size() >= count; }))
            << "calls so far: " << ::testing::PrintToString(view->calls);
    }

    Display* display = nullptr;
    Window host = 0;
    CFrame* frame = nullptr;
    PatternView* view = nullptr;
};

TEST_F(X11Frame, ShowsTheCanvasAndRepaintsWhenExposed) {
    OpenFrame();
    EXPECT_TRUE(ShowsThePattern());

    int drawn = view->draws;
    XClearArea(display, child(), 0, 0, 0, 0, True);  // an Expose for the frame
    XSync(display, False);
    EXPECT_TRUE(PumpUntil([&] { return view->draws > drawn; }));
}

// A compositing host's window may have 32-bit pixels; the frame's window
// brings its own visual.
TEST_F(X11Frame, OpensInsideAParentOfAnotherDepth) {
    XVisualInfo visual;
    if (!XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &visual)) GTEST_SKIP() << "no 32-bit visual";
    XDestroyWindow(display, host);
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(display, DefaultRootWindow(display), visual.visual, AllocNone);
    attributes.border_pixel = 0;
    attributes.event_mask = StructureNotifyMask;
    host = XCreateWindow(display, DefaultRootWindow(display), 20, 30, 800, 400, 0, 32, InputOutput, visual.visual,
                         CWColormap | CWBorderPixel | CWEventMask, &attributes);
    XMapWindow(display, host);
    ASSERT_TRUE(WaitForEvent(MapNotify, host));
    OpenFrame();
    EXPECT_TRUE(ShowsThePattern());
    XFreeColormap(display, attributes.colormap);
}

TEST_F(X11Frame, DeliversSynthesisedPointerEvents) {
    int drag = 0;
    if (XTestQueryExtension(display, &drag, &drag, &drag, &drag) == False) GTEST_SKIP() << "no XTest";
    OpenFrame();
    std::vector<Call> expected;

    PointerTo(100, 50);  // the crossing enters, the motion moves
    PointerTo(101, 52);
    expected.push_back({"entered", 100, 50, 0});
    expected.push_back({"moved", 100, 50, 0});
    expected.push_back({"moved", 101, 52, 0});
    ExpectCalls(expected.size());

    Button(1, true);
    PointerTo(200, 80);
    PointerTo(-10, -5);  // outside the window, still the pressed view's
    Button(1, false);
    expected.push_back({"down", 101, 52, kLButton});
    expected.push_back({"moved", 200, 80, kLButton});
    expected.push_back({"moved", -10, -5, kLButton});
    expected.push_back({"up", -10, -5, 0});
    ExpectCalls(expected.size());

    PointerTo(50, 60);  // back in
    PointerTo(51, 60);
    expected.push_back({"entered", 50, 60, 0});
    expected.push_back({"moved", 50, 60, 0});
    expected.push_back({"moved", 51, 60, 0});
    ExpectCalls(expected.size());

    for (int click = 0; click < 2; ++click) {
        Button(1, true);
        Button(1, false);
    }
    expected.push_back({"down", 51, 60, kLButton});
    expected.push_back({"up", 51, 60, 0});
    expected.push_back({"down", 51, 60, kLButton | kDoubleClick});
    expected.push_back({"up", 51, 60, 0});
    ExpectCalls(expected.size());

    Key(XK_Shift_L, true);
    Button(3, true);
    Button(3, false);
    Key(XK_Shift_L, false);
    expected.push_back({"down", 51, 60, kRButton | kShift});
    expected.push_back({"up", 51, 60, kShift});
    ExpectCalls(expected.size());

    Button(4, true);
    Button(4, false);
    Button(5, true);
    Button(5, false);
    expected.push_back({"wheel+", 51, 60, 0});
    expected.push_back({"wheel-", 51, 60, 0});
    ExpectCalls(expected.size());

    EXPECT_EQ(view->calls, expected);
}

TEST_F(X11Frame, OpensAndClosesRepeatedlyWithAnEmbedInfoEachTime) {
    Atom embedInfo = XInternAtom(display, "_XEMBED_INFO", False);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        OpenFrame();
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        ASSERT_EQ(XGetWindowProperty(display, child(), embedInfo, 0, 2, False, embedInfo, &type, &format, &items,
                                     &remaining, &data),
                  Success);
        EXPECT_EQ(type, embedInfo);
        EXPECT_EQ(format, 32);
        ASSERT_EQ(items, 2u);
        const auto* values = reinterpret_cast<const long*>(data);
        EXPECT_EQ(values[0], 0);  // protocol version
        EXPECT_EQ(values[1], 1);  // mapped
        XFree(data);

        CloseFrame();
        Window root, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, host, &root, &parent, &children, &count);
        if (children) XFree(children);
        EXPECT_EQ(count, 0u) << "the child window outlived its frame";
    }
}

TEST_F(X11Frame, RefusesMissingParents) {
    Window gone = XCreateSimpleWindow(display, host, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, gone);
    XSync(display, False);
    for (Window parent : {Window{0}, gone}) {
        SCOPED_TRACE(parent);
        frame = new CFrame({0, 0, kWidth, kHeight}, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)),
                           nullptr);
        EXPECT_FALSE(frame->isOpen());
        CloseFrame();
    }
}

TEST_F(X11Frame, SurvivesTheHostDestroyingItsWindowFirst) {
    for (bool idleBetween : {false, true}) {
        SCOPED_TRACE(idleBetween);
        OpenFrame();
        XDestroyWindow(display, host);
        XSync(display, False);
        if (idleBetween) {
            for (int i = 0; i < 5; ++i) frame->idle();
            frame->invalidate({0, 0, kWidth, kHeight});
            frame->idle();
        }
        CloseFrame();
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 20, 30, 800, 400, 0, 0, 0x808080);
        XSelectInput(display, host, StructureNotifyMask);
        XMapWindow(display, host);
        ASSERT_TRUE(WaitForEvent(MapNotify, host));
    }
}

}  // namespace
