// The frame's mouse delivery rules, painting and ownership, on the headless
// backend with events fed straight into the frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/frame.h"

#include "support/recorded_call.h"

namespace {

using testing_support::Call;

// Feeds mouse, wheel, idle and expose events straight into a CFrame and compares what reaches its
// views with exact lists of recorded calls. The recording view appends presses, releases, moves,
// entries and wheel turns to one list, so order is checked along with content, and counts paints
// and exits apart. A frame opens its window in its constructor, so the backend factory has to be
// installed before the frame is built, and it is put back after the frame is gone. The window
// tests swap in a backend that logs to a global, which outlives the frame and can be read after
// it.
class RecordingView : public CView {
public:
    // The destructor writes through destroyed, so the flag must outlive the view; null means
    // nobody asks.
    RecordingView(const CRect& size, bool* destroyed = nullptr) : CView(size), destroyed_(destroyed) {}

    void draw(CDrawContext*) override {
        ++draws;
        // The count goes up before the hook runs, so a nested paint that got through would show as
        // a second draw.
        if (duringDraw) duringDraw();
    }
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override {
        calls.push_back({"down", where.x, where.y, buttons});
        // The frame captures the mouse on a handled press, so this result decides where later
        // moves and releases go.
        return handlesPress ? kMouseEventHandled : kMouseEventNotHandled;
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
    // An exit carries no position or buttons, so it is counted here and leaves no trace in calls.
    void onMouseExited() override { ++exits; }
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override {
        calls.push_back({"wheel", where.x, where.y, buttons});
        // The distance is kept apart from the recorded call, and a later wheel event overwrites
        // it.
        wheelDistance = distance;
        return true;
    }

    std::vector<Call> calls;
    int draws = 0;
    bool handlesPress = true;
    float wheelDistance = 0;
    int exits = 0;
    std::function<void()> duringDraw;

protected:
    // Being protected, the destructor keeps tests from deleting a view or putting one on the
    // stack; it ends when its last reference is forgotten.
    ~RecordingView() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_;
};

// A 200 x 100 frame on the headless backend with one view covering it.
class FrameDelivery : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowBackendFactory(&CreateHeadlessWindowBackend);
        frame = new CFrame({0, 0, 200, 100}, nullptr, nullptr);
        view = new RecordingView({0, 0, 200, 100}, &viewDestroyed);
        // A new view starts with one reference, which addView hands over to the frame. This second
        // one makes the count 2, so calls can still be read once the frame is gone.
        view->remember();  // the test's own reference, beside the frame's
        frame->addView(view);
    }
    void TearDown() override {
        // A test that drops the frame itself must null the pointer, or the frame would be
        // forgotten twice.
        if (frame) frame->forget();
        view->forget();
        SetWindowBackendFactory(&CreatePlatformWindowBackend);
    }

    CFrame* frame = nullptr;
    RecordingView* view = nullptr;
    bool viewDestroyed = false;
};

TEST_F(FrameDelivery, OpensOnAnyParentAndSizesTheCanvas) {
    EXPECT_TRUE(frame->isOpen());
    EXPECT_NE(frame->nativeWindow(), nullptr);
    EXPECT_EQ(frame->canvas().width, 200);
    EXPECT_EQ(frame->canvas().height, 100);
    EXPECT_EQ(view->getFrame(), frame);
}

// The handled press makes the view the mouse-down view, so the moves at (-15, -30) and (250, 130)
// arrive with their positions unclamped. No "entered" comes first, since the press did not need a
// hover.
TEST_F(FrameDelivery, PressDragAndReleaseGoToThePressedView) {
    frame->platformMouseDown({10, 20}, kLButton | kShift);
    frame->platformMouseMoved({50, 60}, kLButton | kShift);
    frame->platformMouseMoved({-15, -30}, kLButton);  // outside the window
    frame->platformMouseMoved({250, 130}, kLButton);
    frame->platformMouseUp({-5, 140}, 0);
    std::vector<Call> expected = {
        {"down", 10, 20, kLButton | kShift}, {"moved", 50, 60, kLButton | kShift}, {"moved", -15, -30, kLButton},
        {"moved", 250, 130, kLButton},       {"up", -5, 140, 0},
    };
    EXPECT_EQ(view->calls, expected);
}

TEST_F(FrameDelivery, DoubleClickFlagPassesThrough) {
    frame->platformMouseDown({3, 4}, kLButton);
    frame->platformMouseUp({3, 4}, 0);
    // The second press arrives as a plain "down", third in the list after the first press and its
    // release, with the flag still among its buttons.
    frame->platformMouseDown({3, 4}, kLButton | kDoubleClick);
    ASSERT_EQ(view->calls.size(), 3u);
    EXPECT_EQ(view->calls[2], (Call{"down", 3, 4, kLButton | kDoubleClick}));
}

// The first release ends the capture although the left button is still down. The next move is
// therefore a hover entry with buttons 0, and the last release reaches no view.
TEST_F(FrameDelivery, SecondPressReachesTheViewAndOnlyTheFirstReleaseCounts) {
    frame->platformMouseDown({10, 10}, kLButton);
    frame->platformMouseDown({12, 10}, kLButton | kRButton);
    frame->platformMouseUp({12, 10}, kLButton);
    frame->platformMouseMoved({14, 10}, kLButton);  // no mouse-down view: enters
    frame->platformMouseUp({14, 10}, 0);
    std::vector<Call> expected = {
        {"down", 10, 10, kLButton},
        {"down", 12, 10, kLButton | kRButton},
        {"up", 12, 10, kLButton},
        {"entered", 14, 10, 0},
    };
    EXPECT_EQ(view->calls, expected);
}

// Hover calls carry buttons 0 even when the window reports kShift, unlike moves during a press,
// which keep what was passed in.
TEST_F(FrameDelivery, TheFirstMoveEntersTheViewAndLeavingEndsHover) {
    frame->platformMouseMoved({5, 5}, kShift);  // enters: no move yet
    frame->platformMouseMoved({6, 7}, kShift);
    frame->platformMouseExited();
    frame->platformMouseMoved({8, 8}, 0);  // enters again
    frame->platformMouseMoved({9, 9}, 0);
    std::vector<Call> expected = {{"entered", 5, 5, 0}, {"moved", 6, 7, 0}, {"entered", 8, 8, 0}, {"moved", 9, 9, 0}};
    EXPECT_EQ(view->calls, expected);
}

TEST_F(FrameDelivery, LeavingTheWindowTellsTheHoveredViewUnlessAPressHoldsIt) {
    frame->platformMouseExited();  // nothing hovered
    EXPECT_EQ(view->exits, 0);
    frame->platformMouseMoved({5, 5}, 0);  // marked hovered
    frame->platformMouseExited();
    EXPECT_EQ(view->exits, 1);
    frame->platformMouseExited();  // already left
    EXPECT_EQ(view->exits, 1);

    frame->platformMouseMoved({5, 5}, 0);
    frame->platformMouseDown({5, 5}, kLButton);
    frame->platformMouseExited();  // dragged out: the view keeps the mouse
    // The release outside the window sends no late exit either, so the count stays at the 1 from
    // the first part.
    frame->platformMouseUp({-5, 5}, 0);
    EXPECT_EQ(view->exits, 1);
}

// Calls do not show the hover ending; the second "entered" proves it, because a view still hovered
// would have got "moved" at (5, 5).
TEST_F(FrameDelivery, MovesOutsideEveryViewEndHover) {
    frame->platformMouseMoved({5, 5}, 0);
    frame->platformMouseMoved({-1, 5}, 0);  // outside the view
    frame->platformMouseMoved({5, 5}, 0);   // enters again
    frame->platformMouseMoved({6, 5}, 0);
    std::vector<Call> expected = {{"entered", 5, 5, 0}, {"entered", 5, 5, 0}, {"moved", 6, 5, 0}};
    EXPECT_EQ(view->calls, expected);
}

// The view sees the press but does not hold the mouse, so the move to x = -20 and the final
// release go nowhere, while moves inside fall back to ordinary hover.
TEST_F(FrameDelivery, UnhandledPressCapturesNothing) {
    view->handlesPress = false;
    frame->platformMouseDown({10, 10}, kLButton);
    frame->platformMouseMoved({-20, 10}, kLButton);  // not captured: nothing
    frame->platformMouseMoved({20, 10}, kLButton);   // enters: buttons 0
    frame->platformMouseMoved({21, 10}, kLButton);   // hovered: buttons 0
    frame->platformMouseUp({21, 10}, 0);
    std::vector<Call> expected = {{"down", 10, 10, kLButton}, {"entered", 20, 10, 0}, {"moved", 21, 10, 0}};
    EXPECT_EQ(view->calls, expected);
}

TEST_F(FrameDelivery, WheelGoesToTheViewUnderThePointer) {
    frame->platformWheel({30, 40}, -1.0f, kControl);
    frame->platformWheel({300, 40}, 1.0f, 0);  // outside: nobody
    std::vector<Call> expected = {{"wheel", 30, 40, kControl}};
    EXPECT_EQ(view->calls, expected);
    // Still -1 because the turn at x = 300 missed the view; had it arrived, it would have left 1.
    EXPECT_EQ(view->wheelDistance, -1.0f);
}

// Both views contain (60, 60), and the one added last wins. The second press comes with no release
// between, yet goes to the view under (10, 10), so presses are placed by position even while
// another view holds the mouse.
TEST_F(FrameDelivery, TopmostMouseEnabledViewTakesThePress) {
    auto* top = new RecordingView({50, 50, 100, 100});
    frame->addView(top);
    frame->platformMouseDown({60, 60}, kLButton);
    frame->platformMouseDown({10, 10}, kRButton);
    EXPECT_EQ(top->calls, (std::vector<Call>{{"down", 60, 60, kLButton}}));
    EXPECT_EQ(view->calls, (std::vector<Call>{{"down", 10, 10, kRButton}}));
}

// Invalidation only marks the frame, and the next idle paints once however many marks were made:
// two rectangles take the count from 1 to 2, and an expose from 2 to 3.
TEST_F(FrameDelivery, PaintsOnceAtIdleAfterInvalidation) {
    frame->idle();  // a newly added view is shown
    EXPECT_EQ(view->draws, 1);
    frame->idle();
    EXPECT_EQ(view->draws, 1);
    view->invalidRect({0, 0, 10, 10});
    frame->invalidate({20, 20, 30, 30});
    EXPECT_EQ(view->draws, 1);
    frame->idle();
    frame->idle();
    EXPECT_EQ(view->draws, 2);
    frame->platformExposed();
    frame->idle();
    EXPECT_EQ(view->draws, 3);
}

TEST_F(FrameDelivery, PaintFromInsideAPaintIsIgnored) {
    view->duringDraw = [this] { frame->paint(); };
    frame->paint();
    EXPECT_EQ(view->draws, 1);
}

TEST_F(FrameDelivery, DestructionForgetsAndDetachesItsViews) {
    frame->forget();
    // Keeps TearDown from forgetting the frame a second time.
    frame = nullptr;
    EXPECT_FALSE(viewDestroyed);  // the test still holds a reference
    EXPECT_EQ(view->getFrame(), nullptr);
    EXPECT_EQ(view->getNbReference(), 1);
}

// Here nobody but the frame holds the views, so forgetting it has to destroy both. The test runs
// outside the fixture and sets the factory itself; passing null brings the platform factory back.
TEST(FrameOwnership, LastReferenceDestroysTheViews) {
    SetWindowBackendFactory(&CreateHeadlessWindowBackend);
    bool first = false, second = false;
    auto* frame = new CFrame({0, 0, 10, 10}, nullptr, nullptr);
    frame->addView(new RecordingView({0, 0, 10, 10}, &first));
    frame->addView(new RecordingView({0, 0, 5, 5}, &second));
    frame->forget();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    SetWindowBackendFactory(nullptr);
    EXPECT_EQ(CurrentWindowBackendFactory(), &CreatePlatformWindowBackend);
}

// What the frame asked of its window, for backends made by the factories below.
struct BackendLog {
    // One entry for each captureMouse call, in order: true takes the mouse, false gives it back.
    std::vector<bool> captures;
    int presents = 0;
    bool closed = false;
};
// Factories are plain functions with no room for a test's own data, so the log is global. It also
// has to survive the backend, as closed is read after the frame is forgotten.
BackendLog backendLog;

class LoggingBackend : public WindowBackend {
public:
    explicit LoggingBackend(bool opens) : opens_(opens) {}
    bool open(void*, int, int) override { return opens_; }
    void close() override { backendLog.closed = true; }
    void pumpEvents() override {}
    void present(const Canvas&) override { ++backendLog.presents; }
    void captureMouse(bool capture) override { backendLog.captures.push_back(capture); }
    // The log's address serves as a non-null handle, given out only when opening succeeds.
    void* nativeWindow() const override { return opens_ ? &backendLog : nullptr; }
    void resize(int, int) override {}

private:
    bool opens_;
};

std::unique_ptr<WindowBackend> CreateLoggingBackend(WindowListener&) { return std::make_unique<LoggingBackend>(true); }
std::unique_ptr<WindowBackend> CreateRefusingBackend(WindowListener&) {
    return std::make_unique<LoggingBackend>(false);
}

TEST(FrameWindow, CapturesFromHandledPressToFirstReleaseAndPresentsEachPaint) {
    // Clears what earlier frames logged, or the counts below would include it.
    backendLog = {};
    SetWindowBackendFactory(&CreateLoggingBackend);
    auto* frame = new CFrame({0, 0, 10, 10}, nullptr, nullptr);
    auto* view = new RecordingView({0, 0, 10, 10});
    frame->addView(view);

    view->handlesPress = false;
    frame->platformMouseDown({1, 1}, kLButton);
    frame->platformMouseUp({1, 1}, 0);
    EXPECT_TRUE(backendLog.captures.empty());

    view->handlesPress = true;
    frame->platformMouseDown({1, 1}, kLButton);
    frame->platformMouseUp({1, 1}, 0);
    frame->platformMouseUp({1, 1}, 0);
    // The unhandled press added nothing, the handled one added true, the first release false, and
    // the second release found no capture to end.
    EXPECT_EQ(backendLog.captures, (std::vector<bool>{true, false}));

    frame->paint();
    frame->idle();  // paint() cleared the mark left by addView
    EXPECT_EQ(backendLog.presents, 1);

    frame->forget();
    EXPECT_TRUE(backendLog.closed);
    SetWindowBackendFactory(nullptr);
}

// A refused open leaves a frame that can still be queried and forgotten: it reports closed and a
// null window.
TEST(FrameWindow, FailedOpenLeavesTheFrameClosed) {
    SetWindowBackendFactory(&CreateRefusingBackend);
    auto* frame = new CFrame({0, 0, 10, 10}, nullptr, nullptr);
    EXPECT_FALSE(frame->isOpen());
    EXPECT_EQ(frame->nativeWindow(), nullptr);
    frame->forget();
    SetWindowBackendFactory(nullptr);
}

}  // namespace
