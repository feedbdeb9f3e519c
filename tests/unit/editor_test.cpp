// The editor as the host drives it, on the headless window backend: the
// window's life, the view's hand-over of paints and mouse events, the drawing
// pass prologue, mouse state and redraw pacing.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/color_bytes.h"
#include "platform/gui/backend/window_backend.h"
#include "platform/gui/frame.h"
#include "platform/os/os.h"
#include "plugin/hostex_drawing.h"
#include "plugin/hostex_editor.h"
#include "plugin/hostex_services.h"
#include "support/test_effects.h"

namespace {

using namespace testing_support;

// Records what each drawing pass saw.
class PaintingEffect : public RecordingEffect {
public:
    void OnGfx() override {
        ++passes;
        context_during_pass = wrapper && wrapper->currentContext != nullptr;
        seen_buttons = snap_buttons;
        seen_x = snap_x;
        seen_y = snap_y;
        seen_width = surface_width;
        color_a_at_start = color_a;
        seen.push_back({snap_x, snap_y, snap_buttons, drawing_muted});
        if (draw) draw(*this);
    }
    struct Seen {
        double x, y, buttons;
        bool muted;
        bool operator==(const Seen&) const = default;
    };
    int passes = 0;
    std::vector<Seen> seen;  // each run of the drawing section
    bool context_during_pass = false;
    double seen_buttons = -1, seen_x = -1, seen_y = -1, seen_width = -1, color_a_at_start = -1;
    void (*draw)(PaintingEffect&) = nullptr;
};

struct Editor : ::testing::Test {
    void SetUp() override {
        previous = CurrentWindowBackendFactory();
        SetWindowBackendFactory(&CreateHeadlessWindowBackend);
        instance->Open();
        instance->Resume();
    }
    void TearDown() override { SetWindowBackendFactory(previous); }

    CHostexEditor* editor() { return static_cast<CHostexEditor*>(instance.wrapper->getEditor()); }
    bool OpenWindow() { return instance->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)) == 1; }
    void Idle() { instance->Dispatch(effEditIdle); }
    // A paint now, as the window system would ask for one.
    void Paint() { editor()->getFrame()->paint(); }
    std::uint32_t Pixel(int x, int y) { return editor()->getFrame()->canvas().at(x, y) & 0xFFFFFFu; }

    WindowBackendFactory previous = nullptr;
    Instance<PaintingEffect> instance;
};

TEST_F(Editor, WindowOpensClosesAndReopens) {
    ERect* rect = nullptr;
    ASSERT_EQ(instance->Dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->bottom, 312);
    EXPECT_EQ(rect->right, 736);
    EXPECT_EQ(HostexRedraw(instance.wrapper), 0);

    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(OpenWindow());
        EXPECT_NE(editor()->view, nullptr);
        EXPECT_EQ(editor()->getFrame()->canvas().width, 736);
        EXPECT_EQ(HostexRedraw(instance.wrapper), 1);
        instance->Dispatch(effEditClose);
        EXPECT_EQ(editor()->view, nullptr);
        EXPECT_EQ(editor()->getFrame(), nullptr);
        instance->Dispatch(effEditClose);  // closing twice is harmless
    }
    ASSERT_TRUE(OpenWindow());
    instance->Close();  // the plug-in goes with its window open
}

TEST_F(Editor, IdleRunsRedrawPacingOnlyWhileOpen) {
    instance.effect->frame_rate = 30;
    instance.effect->last_redraw_ticks = os::ClockTicksMs() - 5000;
    std::uint32_t before = instance.effect->last_redraw_ticks;
    Idle();  // no window: the runtime is not asked
    EXPECT_EQ(instance.effect->passes, 0);
    EXPECT_EQ(instance.effect->last_redraw_ticks, before);
    ASSERT_TRUE(OpenWindow());
    instance.effect->last_redraw_ticks = os::ClockTicksMs() - 5000;
    Idle();  // due: invalidates, and the frame paints in the same idle
    EXPECT_EQ(instance.effect->passes, 1);
    Idle();  // not due again yet
    EXPECT_EQ(instance.effect->passes, 1);
}

TEST_F(Editor, RedrawPacingFollowsTheFrameRate) {
    ASSERT_TRUE(OpenWindow());
    Idle();  // the window's first paint
    PaintingEffect& e = *instance.effect;
    const struct {
        double rate;
        std::uint32_t ago;
        int passes;
    } cases[] = {{0, 100000, 0}, {-5, 100000, 0}, {1, 900, 0}, {1, 1200, 1}, {30, 20, 0}, {30, 40, 1}};
    for (const auto& c : cases) {
        int before = e.passes;
        e.frame_rate = c.rate;
        e.last_redraw_ticks = os::ClockTicksMs() - c.ago;
        Idle();
        EXPECT_EQ(e.passes - before, c.passes) << c.rate << " " << c.ago;
    }
}

TEST_F(Editor, ThePaintLendsTheContextAndStartsWithAFreshDrawingState) {
    ASSERT_TRUE(OpenWindow());
    instance.effect->color_a = 0.25;
    instance.effect->pen_x = 40;
    Paint();
    EXPECT_EQ(instance.effect->passes, 1);
    EXPECT_TRUE(instance.effect->context_during_pass);
    EXPECT_EQ(instance.wrapper->currentContext, nullptr);
    EXPECT_EQ(instance.effect->seen_width, 736);
    EXPECT_EQ(instance.effect->color_a_at_start, 1.0);
    // Outside a paint every drawing service declines.
    EXPECT_EQ(HostexDrawRect(instance.wrapper, 0, 0, 10, 10, 1), 0);
    EXPECT_EQ(HostexSetFillColor(instance.wrapper, 1, 2, 3, 4), 0);
    EXPECT_EQ(HostexStringWidth(instance.wrapper, "abc"), 0.0);
    VstInt32 r = 9, g = 9, b = 9, a = 9;
    EXPECT_EQ(HostexGetPoint(instance.wrapper, 1, 1, &r, &g, &b, &a), 0);
}

TEST_F(Editor, ClearColourFillsTheSurfaceFromItsPackedBytes) {
    ASSERT_TRUE(OpenWindow());
    const struct {
        double packed;
        std::uint32_t rgb;
    } cases[] = {{255, 0xFF0000}, {65280, 0x00FF00}, {16711680, 0x0000FF}, {0.5, 0x000000}, {0x102030, 0x302010}};
    for (const auto& c : cases) {
        instance.effect->clear_color = c.packed;
        Paint();
        EXPECT_EQ(Pixel(0, 0), c.rgb) << c.packed;
        EXPECT_EQ(Pixel(735, 311), c.rgb) << c.packed;
    }
    // Zero leaves the surface as it was.
    instance.effect->clear_color = 0;
    Paint();
    EXPECT_EQ(Pixel(100, 100), 0x302010u);
}

TEST(ColorBytes, ComponentsBecomeBiasedClampedBytes) {
    const struct {
        double component;
        int byte;
    } cases[] = {{1.0, 255}, {0.999999, 254}, {1.5, 255}, {-0.2, 0}, {0.5, 127}, {0.0, 0}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(ColorByte(c.component), c.byte) << c.component;
}

TEST_F(Editor, MouseEventsReachTheRuntimeAsMappedState) {
    ASSERT_TRUE(OpenWindow());
    CFrame* frame = editor()->getFrame();
    PaintingEffect& e = *instance.effect;
    e.frame_rate = 1;
    frame->platformMouseDown(CPoint{10, 20}, kLButton | kShift);
    EXPECT_EQ(e.mouse_buttons, 9);
    EXPECT_EQ(e.mouse_x, 10);
    EXPECT_EQ(e.mouse_y, 20);
    EXPECT_EQ(e.frame_rate, 30);
    frame->platformMouseMoved(CPoint{-5, 400}, kLButton | kShift);
    EXPECT_EQ(e.mouse_x, -5);
    EXPECT_EQ(e.mouse_buttons, 9);  // moves keep the buttons
    frame->platformMouseDown(CPoint{1, 1}, kLButton | kRButton | kShift | kControl | kDoubleClick);
    EXPECT_EQ(e.mouse_buttons, 15 + 128);  // 128: the press is a double click's
    frame->platformMouseUp(CPoint{2, 2}, kLButton);
    EXPECT_EQ(e.mouse_buttons, 0);  // any release clears, whatever is still held
    frame->platformMouseDown(CPoint{3, 3}, kMButton | kAlt | kButton4);
    EXPECT_EQ(e.mouse_buttons, 80);
    e.frame_rate = 45;
    frame->platformMouseUp(CPoint{3, 3}, 0);
    EXPECT_EQ(e.frame_rate, 45);

    // A paint sees the state as it was when the paint began.
    frame->platformMouseDown(CPoint{7, 8}, kLButton);
    Paint();
    EXPECT_EQ(e.seen_buttons, 1);
    EXPECT_EQ(e.seen_x, 7);
}

// A pass steps the drawing section, drawing nothing, through each press,
// release and last position while held since the last pass, then runs it
// once more, drawn, with the mouse as it is now.
TEST_F(Editor, APassStepsThroughEveryTransitionSinceTheLast) {
    ASSERT_TRUE(OpenWindow());
    CFrame* frame = editor()->getFrame();
    PaintingEffect& e = *instance.effect;
    using Seen = PaintingEffect::Seen;
    frame->platformMouseDown(CPoint{5, 6}, kRButton | kShift);
    frame->platformMouseMoved(CPoint{50, 60}, kRButton | kShift);
    frame->platformMouseMoved(CPoint{55, 65}, kRButton | kShift);  // the last held position replaces the one before
    frame->platformMouseUp(CPoint{56, 66}, 0);
    frame->platformMouseDown(CPoint{7, 8}, kLButton | kDoubleClick);
    frame->platformMouseUp(CPoint{7, 8}, 0);
    frame->platformMouseMoved(CPoint{70, 80}, 0);  // no button held: the pass's own snapshot has it
    e.seen.clear();
    Paint();
    EXPECT_EQ(e.seen, (std::vector<Seen>{{5, 6, 10, true},
                                         {55, 65, 10, true},
                                         {56, 66, 0, true},
                                         {7, 8, 129, true},
                                         {70, 80, 0, false}}));

    // One transition, or none: one run, as the mouse is now.
    for (int round = 0; round < 2; ++round) {
        if (round == 0) frame->platformMouseDown(CPoint{7, 8}, kLButton);
        e.seen.clear();
        Paint();
        EXPECT_EQ(e.seen, (std::vector<Seen>{{7, 8, 1, false}})) << round;
    }
    frame->platformMouseUp(CPoint{9, 9}, 0);
    e.seen.clear();
    Paint();
    EXPECT_EQ(e.seen, (std::vector<Seen>{{9, 9, 0, false}}));
}

// While the drawing section steps, its drawing calls draw nothing.
TEST_F(Editor, StepsDrawNothing) {
    ASSERT_TRUE(OpenWindow());
    CFrame* frame = editor()->getFrame();
    PaintingEffect& e = *instance.effect;
    e.draw = [](PaintingEffect& effect) {
        effect.color_a = 1;
        effect.color_r = effect.drawing_muted ? 1 : 0;
        effect.color_g = effect.drawing_muted ? 0 : 1;
        effect.FillRect(0, 0, 10, 10);
        effect.FillRect(effect.drawing_muted ? 20 : 40, 0, effect.drawing_muted ? 30 : 50, 10);
    };
    frame->platformMouseDown(CPoint{5, 6}, kLButton);
    frame->platformMouseUp(CPoint{5, 6}, 0);
    Paint();
    EXPECT_EQ(e.seen.size(), 2u);
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
    EXPECT_EQ(Pixel(45, 5), 0x00FF00u);
    EXPECT_NE(Pixel(25, 5), 0xFF0000u);
}

TEST_F(Editor, KeyRequestsReachNothing) {
    ASSERT_TRUE(OpenWindow());
    EXPECT_EQ(instance->Dispatch(effEditKeyDown, 'a', 0, nullptr, 0), 0);
    EXPECT_EQ(instance->Dispatch(effEditKeyUp, 'a', 0, nullptr, 0), 0);
}

}  // namespace
