// Drawing and mouse delivery at a scale above 1: callers keep their own
// pixels, the canvas gets scale times as many, and art made for the density
// is copied as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "gui/canvas_testing.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/bitmap_resample.h"
#include "platform/gui/display_scale.h"
#include "platform/gui/draw_context.h"
#include "platform/gui/font_desc.h"
#include "platform/gui/frame.h"

namespace {

using gui_testing::InkOf;

// Draws at scales above 1 and reads the canvas back, to pin down which canvas pixels a shape, text
// or bitmap given in callers' pixels covers. InkOf reduces a canvas to the bounds and count of its
// drawn pixels, with right and bottom inclusive, so results compare as five numbers. Other tests
// turn settings into scales, resample bitmaps, and send window positions through a scaled frame,
// where they are divided by the scale on the way to the view. Bitmaps and fonts are reference
// counted, and a test forgets what it creates.
constexpr CColor kWhite{255, 255, 255, 255};
constexpr std::uint32_t kBlack = 0xFF000000u;

// The caller owns the one reference and must forget it. Widening before the multiplication keeps
// the pixel count from overflowing int.
CBitmap* Solid(int width, int height, std::uint32_t pixel) {
    return new CBitmap(width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, pixel));
}

// A scale is rounded to the nearest quarter and held between 1 and 3: 1.3 gives 1.25, 0.5 gives 1
// and 9 gives 3. A dpi value is divided by 96 first, so 144dpi is 1.5. Zero is the answer for text
// that holds no usable scale, such as "x", "nan" or a negative number.
TEST(DisplayScale, SettingsBecomeQuarterStepsWithinTheRange) {
    struct Case {
        const char* text;
        double scale;
    } cases[] = {{"1", 1},       {"2", 2},      {"1.5", 1.5},    {"1.3", 1.25}, {"0.5", 1},  {"9", 3},
                 {"192dpi", 2},  {"144dpi", 1.5}, {"96dpi", 1},  {"", 0},       {"x", 0},    {"-2", 0},
                 {"nan", 0},     {"inf", 0},    {"2 px", 0},     {"0", 0}};
    for (const Case& c : cases) EXPECT_EQ(display_scale::FromText(c.text), c.scale) << '"' << c.text << '"';
    EXPECT_EQ(display_scale::FromText(nullptr), 0);
    EXPECT_EQ(display_scale::FromDpi(120), 1.25);
}

TEST(ScaledDrawing, ShapesLinesAndPointsCoverTheirScaledPixels) {
    Canvas canvas(40, 40, kBlack);
    CDrawContext context(canvas, {}, 2);
    context.setFillColor(kWhite);
    // Twice the corners gives columns 4 to 12 and rows 6 to 10, with the far edges left out: 8 x 4
    // = 32 pixels, ending at 11 and 9.
    context.drawRect({2, 3, 6, 5}, kDrawFilled);
    gui_testing::Ink ink = InkOf(canvas);
    EXPECT_EQ((std::vector<int>{ink.left, ink.top, ink.right, ink.bottom, ink.count}),
              (std::vector<int>{4, 6, 11, 9, 32}));

    Canvas point(10, 10, kBlack);
    // The position drops to whole callers' pixels before scaling: (1.7, 2.2) becomes (1, 2), then
    // the 2 x 2 block at (2, 4). Scaling first would have started at column 3.
    CDrawContext(point, {}, 2).drawPoint({1.7, 2.2}, kWhite);
    ink = InkOf(point);
    EXPECT_EQ((std::vector<int>{ink.left, ink.top, ink.right, ink.bottom, ink.count}),
              (std::vector<int>{2, 4, 3, 5, 4}));

    // A one-pixel line is two canvas pixels wide.
    Canvas line(40, 40, kBlack);
    CDrawContext lines(line, {}, 2);
    lines.setFrameColor(kWhite);
    lines.moveTo({2, 10});
    lines.lineTo({12, 10});
    ink = InkOf(line);
    EXPECT_EQ(ink.bottom - ink.top + 1, 2);
    // Ten callers' pixels make 20 on the canvas; 19 leaves room for how the end point is counted.
    EXPECT_GE(ink.right - ink.left + 1, 19);

    // The clip is given and read back in the callers' pixels.
    context.setClipRect({1, 1, 5, 5});
    const CRect clip = context.getClipRect();
    EXPECT_EQ((std::vector<double>{clip.left, clip.top, clip.right, clip.bottom}), (std::vector<double>{1, 1, 5, 5}));
}

TEST(ScaledDrawing, TextIsTwiceTheSizeAndMeasuresTheSame) {
    CFontDesc* font = new CFontDesc("DejaVu Sans", 12);
    Canvas plain(200, 40, kBlack), dense(400, 80, kBlack);
    CDrawContext one(plain), two(dense, {}, 2);
    for (CDrawContext* context : {&one, &two}) {
        context->setFont(font);
        context->setFontColor(kWhite);
        context->drawStringAt("Gain 0.75", {10, 25}, true);
    }
    // Widths come back in callers' pixels although the glyphs are drawn twice as large, so layout
    // code needs no knowledge of the scale.
    EXPECT_NEAR(two.getStringWidth("Gain 0.75"), one.getStringWidth("Gain 0.75"), 1.0);
    const gui_testing::Ink a = InkOf(plain), b = InkOf(dense);
    // Without this, two canvases with nothing drawn could agree with each other and pass.
    ASSERT_GT(a.count, 0);
    EXPECT_NEAR(b.bottom - b.top + 1, 2 * (a.bottom - a.top + 1), 2);
    EXPECT_NEAR(b.right - b.left + 1, 2 * (a.right - a.left + 1), 3);
    EXPECT_NEAR(b.left, 2 * a.left, 2);
    font->forget();
}

TEST(ScaledDrawing, ArtAtTheScalesDensityIsCopiedAsItIs) {
    // A 2 x 4 strip of two frames at density 2: frame 1 is rows 4..7.
    std::vector<std::uint32_t> pixels(4 * 8);
    // Each pixel holds its own index, so a shifted or blended copy cannot match. Frame 1 has
    // indices 16 to 31, none of them equal to the black background, which lets the ink count work.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
    CBitmap* strip = new CBitmap(4, 8, pixels);
    strip->setDensity(2);
    Canvas canvas(20, 20, kBlack);
    CDrawContext context(canvas, {}, 2);
    // Both the place and the source offset are in callers' pixels: offset row 2 is bitmap row 4 at
    // density 2, and (3, 1) lands at canvas (6, 2).
    context.drawBitmap(*strip, {3, 1, 5, 3}, {0, 2});  // frame 1 at (3, 1)
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.at(6 + x, 2 + y), pixels[(4 + y) * 4 + x]) << x << "," << y;
    EXPECT_EQ(InkOf(canvas).count, 16);  // nothing else
    strip->forget();
}

// The bitmap's density is not set to the scale, so its 3 x 3 pixels are stretched over columns and
// rows 2 to 7, giving 6 x 6 = 36.
TEST(ScaledDrawing, ArtOfAnotherDensityIsSampledToFill) {
    CBitmap* plain = Solid(3, 3, 0xFFFF0000u);
    Canvas canvas(10, 10, kBlack);
    CDrawContext(canvas, {}, 2).drawBitmap(*plain, {1, 1, 4, 4}, {0, 0});
    const gui_testing::Ink ink = InkOf(canvas);
    EXPECT_EQ((std::vector<int>{ink.left, ink.top, ink.right, ink.bottom, ink.count}),
              (std::vector<int>{2, 2, 7, 7, 36}));
    plain->forget();
}

TEST(BitmapResample, ShrinkingKeepsFramesApartAndMixesByAlpha) {
    // Two 8 x 8 frames, red over blue, shrunk to three quarters: 6 x 12.
    std::vector<std::uint32_t> pixels(8 * 16, 0xFFFF0000u);
    for (std::size_t i = 8 * 8; i < pixels.size(); ++i) pixels[i] = 0xFF0000FFu;
    CBitmap* strip = new CBitmap(8, 16, pixels);
    strip->setDensity(2);
    CBitmap* small = ResampleBitmap(*strip, 0.75);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getWidth(), 6);
    EXPECT_EQ(small->getHeight(), 12);
    EXPECT_EQ(small->getDensity(), 1.5);
    // The frame border falls from row 8 to row 6. A filter reaching across it would tint rows 5
    // and 6 with the other frame's colour.
    for (int y = 0; y < 12; ++y) EXPECT_EQ(small->pixels()[y * 6 + 3], y < 6 ? 0xFFFF0000u : 0xFF0000FFu) << y;
    small->forget();
    strip->forget();

    // Clear black beside opaque white halves to half-covered white, not grey.
    CBitmap* edge = new CBitmap(2, 1, {0x00000000u, 0xFFFFFFFFu});
    CBitmap* one = ResampleBitmap(*edge, 0.5);
    ASSERT_NE(one, nullptr);
    // Alpha averages to 127.5, rounded to 0x80, while colour is weighted by alpha, so the clear
    // pixel's black adds nothing.
    EXPECT_EQ(one->pixels()[0], 0x80FFFFFFu);
    one->forget();
    edge->forget();

    CBitmap* any = Solid(2, 2, 0xFF102030u);
    for (double factor : {0.0, -1.0, 1e9, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(ResampleBitmap(*any, factor), nullptr) << factor;
    CBitmap* big = ResampleBitmap(*any, 1.5);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getWidth(), 3);
    EXPECT_EQ(big->pixels()[4], 0xFF102030u);  // a flat colour stays flat
    big->forget();
    any->forget();
}

class PositionView : public CView {
public:
    using CView::CView;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t&) override {
        // Presses and moves share one list, so order tells them apart: seen[0] is the press and
        // seen[1] the move.
        seen.push_back(where);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t&) override {
        seen.push_back(where);
        return kMouseEventHandled;
    }
    void draw(CDrawContext* context) override {
        context->setFillColor(kWhite);
        context->drawRect({0, 0, 1, 1}, kDrawFilled);
    }
    std::vector<CPoint> seen;
};

// Window positions are canvas pixels, halved at scale 2: (50, 30) arrives as (25, 15) and (150,
// 90) as (75, 45), which is inside the view's 100 x 50.
TEST(ScaledFrame, WindowPositionsReachViewsInTheirOwnPixels) {
    SetWindowBackendFactory(&CreateHeadlessWindowBackend);
    CFrame* frame = new CFrame({0, 0, 100, 50}, nullptr, nullptr, 2);
    auto* view = new PositionView(CRect{0, 0, 100, 50});
    frame->addView(view);
    EXPECT_EQ(frame->canvas().width, 200);
    EXPECT_EQ(frame->canvas().height, 100);
    frame->platformMouseDown({50, 30}, kLButton);
    frame->platformMouseMoved({150, 90}, kLButton);
    ASSERT_EQ(view->seen.size(), 2u);
    EXPECT_EQ(view->seen[0].x, 25);
    EXPECT_EQ(view->seen[0].y, 15);
    EXPECT_EQ(view->seen[1].x, 75);
    EXPECT_EQ(view->seen[1].y, 45);

    frame->paint();
    EXPECT_EQ(InkOf(frame->canvas()).count, 4);  // one view pixel, 2 x 2
    // Changing the scale resizes the canvas from the frame's own size, 100 x 50 times 1.5, not
    // from the canvas it had.
    frame->setScale(1.5);
    EXPECT_EQ(frame->canvas().width, 150);
    EXPECT_EQ(frame->canvas().height, 75);
    frame->forget();
    SetWindowBackendFactory(&CreatePlatformWindowBackend);
}

}  // namespace
