// Lines, rectangles, ellipses, arcs and points: small golden images for the
// look, pixel rules for the sizes, and the clip holding against any
// coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "canvas_testing.h"
#include "platform/gui/draw_context.h"

namespace {

using gui_testing::Ink;
using gui_testing::InkOf;
using gui_testing::MatchesGolden;

// The same value as InkOf's default background. Canvases created without a colour are expected to
// start out with it.
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr CColor kWhite{255, 255, 255, 255};
constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kGreen{0, 255, 0, 255};
constexpr CColor kBlue{0, 0, 255, 255};
constexpr CColor kYellow{255, 255, 0, 255};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The set of pixels drawn, as a string of rows, for readable comparisons.
std::string Picture(const Canvas& canvas, std::uint32_t background = kBlack) {
    // Only drawn or not drawn is kept, not the colour, so a blue fill with a white outline
    // compares equal to a white fill of the same shape. A pixel painted in the background colour
    // counts as not drawn.
    std::string rows;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) rows += canvas.at(x, y) == background ? '.' : '#';
        rows += '\n';
    }
    return rows;
}

// The shapes share one canvas without overlapping, so a single golden covers each style, reversed
// corners, a thick outline and a translucent fill.
TEST(DrawShapesGolden, Rectangles) {
    Canvas canvas(40, 24);
    CDrawContext context(canvas);
    context.setFrameColor(kWhite);
    context.drawRect({2, 2, 12, 10}, kDrawStroked);
    context.setFillColor(kRed);
    context.drawRect({14, 2, 24, 10}, kDrawFilled);
    context.setFillColor(kBlue);
    context.drawRect({26, 2, 36, 10}, kDrawFilledAndStroked);
    context.drawRect({12, 22, 2, 13}, kDrawStroked);  // corners reversed
    // Colours and line width stay set until changed, so the order of calls is part of the picture:
    // moved further up, this would thicken the earlier outlines too.
    context.setLineWidth(2);
    context.drawRect({14, 13, 24, 22}, kDrawStroked);
    // Half transparent green over black, so this golden depends on blending as well as on shape.
    context.setFillColor(CColor{0, 255, 0, 128});
    context.drawRect({26, 13, 38, 22}, kDrawFilled);
    EXPECT_TRUE(MatchesGolden(canvas, "rectangles"));
}

TEST(DrawShapesGolden, Ellipses) {
    Canvas canvas(48, 26);
    CDrawContext context(canvas);
    context.setFrameColor(kWhite);
    context.setFillColor(kBlue);
    context.drawEllipse({1, 1, 13, 11}, kDrawStroked);
    context.drawEllipse({15, 1, 26, 10}, kDrawFilled);
    context.drawEllipse({28, 1, 40, 13}, kDrawFilledAndStroked);
    // This ellipse is 3 x 3 pixels and the next 2 x 2, sizes at which a rounding slip changes the
    // whole shape.
    context.drawEllipse({42, 1, 45, 4}, kDrawStroked);
    context.drawEllipse({42, 6, 44, 8}, kDrawStroked);
    // The upper row is drawn with hard edges and the lower row smoothed, so both ways of drawing
    // appear in one golden.
    context.setAntialias(true);
    context.drawEllipse({1, 13, 13, 25}, kDrawStroked);
    context.drawEllipse({15, 13, 31, 25}, kDrawFilled);
    context.drawEllipse({33, 14, 47, 25}, kDrawFilledAndStroked);
    EXPECT_TRUE(MatchesGolden(canvas, "ellipses"));
}

TEST(DrawShapesGolden, Arcs) {
    Canvas canvas(48, 26);
    CDrawContext context(canvas);
    context.setFrameColor(kWhite);
    context.setFillColor(kGreen);
    context.drawArc({1, 1, 13, 13}, 0, 90, kDrawStroked);
    // The end angle is below the start, so the arc runs from 270 on through 360, a quarter turn
    // and not three quarters backwards.
    context.drawArc({15, 1, 27, 13}, 270, 0, kDrawStroked);
    context.drawArc({29, 1, 41, 13}, 0, 180, kDrawFilled);
    // A sweep of 270 degrees that leaves its gap around three o'clock, closed by a chord between
    // 45 and 315.
    context.drawArc({1, 13, 13, 25}, 45, 315, kDrawFilledAndStroked);
    context.setAntialias(true);
    context.drawArc({15, 13, 27, 25}, 200, 340, kDrawFilled);
    context.drawArc({29, 13, 41, 25}, 90, 360, kDrawStroked);
    EXPECT_TRUE(MatchesGolden(canvas, "arcs"));
}

TEST(DrawShapesGolden, Lines) {
    Canvas canvas(40, 24);
    CDrawContext context(canvas);
    // Three lines from one starting point: a shallow one (16 across, 3 down), a steep one (10
    // across, 19 down) and one close to the diagonal (16 across, 14 down). Together they cover
    // lines that advance by column and lines that advance by row. Each has its own moveTo, so all
    // begin at the same place.
    const auto fan = [&](double x) {
        context.moveTo({x, 2});
        context.lineTo({x + 16, 5});
        context.moveTo({x, 2});
        context.lineTo({x + 10, 21});
        context.moveTo({x, 2});
        context.lineTo({x + 16, 16});
    };
    context.setFrameColor(kYellow);
    fan(2);
    context.setAntialias(true);
    // The same fan 19 pixels further right, now smoothed, so the two can be compared side by side
    // in the golden.
    fan(21);
    // Antialiasing is still on here, so the last line is both thick and smoothed.
    context.setLineWidth(3);
    context.setFrameColor(kRed);
    context.moveTo({2, 21});
    context.lineTo({10, 14});
    EXPECT_TRUE(MatchesGolden(canvas, "lines"));
}

// The filled rectangle covers its whole box of whole pixels; the outline is
// the border of that same box, whichever way round the corners come.
TEST(DrawShapes, RectangleFillAndOutlineShareTheBox) {
    struct Case {
        CRect rect;
        int left, top, right, bottom;  // the box, inclusive
    };
    // Sizes are floored as differences, not corner by corner. In the fractional case the top is 3
    // and the height 5.9 becomes 5, so the last row is 7; flooring the bottom edge 9.1 by itself
    // would give 8.
    const Case cases[] = {
        {{2, 3, 7, 9}, 2, 3, 6, 8},
        {{7, 9, 2, 3}, 2, 3, 6, 8},
        {{2, 9, 7, 3}, 2, 3, 6, 8},
        {{2.7, 3.2, 7.9, 9.1}, 2, 3, 6, 7},  // width 5.2, height 5.9
        {{5, 5, 6, 9}, 5, 5, 5, 8},
        {{1, 1, 3, 3}, 1, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                          << c.rect.bottom);
        const int width = c.right - c.left + 1, height = c.bottom - c.top + 1;
        for (const CDrawStyle style : {kDrawFilled, kDrawStroked}) {
            Canvas canvas(12, 12);
            CDrawContext context(canvas);
            // Only the frame colour is set. The filled pass uses the context's starting fill
            // colour, which has to differ from black for its ink to be counted.
            context.setFrameColor(kWhite);
            context.drawRect(c.rect, style);
            const Ink ink = InkOf(canvas);
            EXPECT_EQ(ink.left, c.left);
            EXPECT_EQ(ink.top, c.top);
            EXPECT_EQ(ink.right, c.right);
            EXPECT_EQ(ink.bottom, c.bottom);
            // The four corners belong to two sides each, hence the minus 4: a 5 x 6 box has 2 * 11
            // - 4 = 18 border pixels. A box one or two pixels thin has no inside, so its border is
            // the whole box; for the 1 x 4 case the formula would give 6 instead of 4.
            const int border = width <= 2 || height <= 2 ? width * height : 2 * (width + height) - 4;
            EXPECT_EQ(ink.count, style == kDrawFilled ? width * height : border);
        }
    }
    Canvas canvas(12, 12);
    CDrawContext context(canvas);
    context.drawRect({4, 4, 4, 9}, kDrawFilledAndStroked);
    // The width 0.9 floors to 0, so this is as empty as the rectangle above, although it is five
    // pixels high.
    context.drawRect({4, 4, 4.9, 9}, kDrawFilledAndStroked);
    EXPECT_EQ(InkOf(canvas).count, 0) << "a rectangle less than a pixel wide has no pixels";
}

// An ellipse lies in the same box as the rectangle, touches all four sides,
// is mirror symmetric, and its outline is the border of its fill.
TEST(DrawShapes, EllipseFitsTheBoxSymmetrically) {
    // The sizes run from 1 x 1 to 21 x 21 and mix odd and even sides, because the centre falls on
    // a pixel for odd sides and between two for even ones.
    const CRect rects[] = {{2, 2, 3, 3}, {2, 2, 4, 4},   {2, 2, 5, 7},   {2, 2, 10, 10},
                           {2, 2, 11, 6}, {2, 2, 22, 9}, {2, 2, 4, 20},  {2, 2, 23, 23}};
    for (const CRect& rect : rects) {
        SCOPED_TRACE(::testing::Message() << rect.right - rect.left << "x" << rect.bottom - rect.top);
        const auto draw = [&](CDrawStyle style, CColor fill, CColor frame) {
            // The largest box ends at pixel 22, so there is an empty margin on every side. The
            // neighbour lookups below can step one pixel outside the box and still be on the
            // canvas.
            Canvas canvas(26, 26);
            CDrawContext context(canvas);
            context.setFillColor(fill);
            context.setFrameColor(frame);
            context.drawEllipse(rect, style);
            return canvas;
        };
        const Canvas fill = draw(kDrawFilled, kWhite, kWhite);
        const Canvas outline = draw(kDrawStroked, kWhite, kWhite);
        const Canvas both = draw(kDrawFilledAndStroked, kBlue, kWhite);
        for (const Canvas* canvas : {&fill, &outline}) {
            const Ink ink = InkOf(*canvas);
            EXPECT_EQ(ink.left, rect.left);
            EXPECT_EQ(ink.top, rect.top);
            // The rectangle's right and bottom edges are exclusive, while Ink's are the last inked
            // pixel, hence the minus 1 here and below.
            EXPECT_EQ(ink.right, rect.right - 1);
            EXPECT_EQ(ink.bottom, rect.bottom - 1);
        }
        EXPECT_EQ(Picture(both), Picture(fill)) << "the outline stays within the fill";
        const int left = static_cast<int>(rect.left), right = static_cast<int>(rect.right) - 1;
        const int top = static_cast<int>(rect.top), bottom = static_cast<int>(rect.bottom) - 1;
        for (int y = top; y <= bottom; ++y) {
            bool rowInked = false;
            for (int x = left; x <= right; ++x) {
                const bool inFill = fill.at(x, y) != kBlack;
                rowInked = rowInked || inFill;
                // left + right - x is the mirrored column: in a box spanning 2 to 9, column 2
                // pairs with 9 and column 5 with 6. The next line does the same for rows.
                EXPECT_EQ(inFill, fill.at(left + right - x, y) != kBlack) << x << "," << y;
                EXPECT_EQ(inFill, fill.at(x, top + bottom - y) != kBlack) << x << "," << y;
                // The outline is compared with itself turned half way round, both axes at once,
                // and its colour must match too, not just whether it was drawn.
                EXPECT_EQ(outline.at(x, y), outline.at(left + right - x, top + bottom - y)) << x << "," << y;
                EXPECT_TRUE(inFill || outline.at(x, y) == kBlack) << x << "," << y;
                // An inside pixel with all four neighbours inside is not outline.
                const auto inside = [&](int px, int py) { return fill.at(px, py) != kBlack; };
                // Only the neighbours left, right, above and below count. A pixel with nothing but
                // a diagonal neighbour outside is still inside, which keeps the outline one pixel
                // thin.
                if (inFill && inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1)) {
                    EXPECT_EQ(outline.at(x, y), kBlack) << x << "," << y;
                } else if (inFill) {
                    EXPECT_NE(outline.at(x, y), kBlack) << x << "," << y;
                }
            }
            // Each row of the box has at least one filled pixel, so even a 2 x 18 ellipse has no
            // gaps.
            EXPECT_TRUE(rowInked) << "row " << y;
        }
    }
}

// Arcs run clockwise from three o'clock on screen; a start past the end
// wraps once round; filled arcs stop at the chord.
TEST(DrawShapes, ArcDirectionWrapAndChord) {
    const CRect box{0, 0, 21, 21};  // centre pixel (10, 10)
    const auto arc = [&](double start, double end, CDrawStyle style) {
        Canvas canvas(21, 21);
        CDrawContext context(canvas);
        context.setFrameColor(kWhite);
        context.setFillColor(kWhite);
        context.drawArc(box, start, end, style);
        return canvas;
    };
    // Rows count downwards, so clockwise from three o'clock leads into the lower right quarter.
    // The arc must reach the box edges at pixel 20 and stay on its side of the centre pixel.
    const Ink lowerRight = InkOf(arc(0, 90, kDrawStroked));
    EXPECT_GE(lowerRight.left, 10);
    EXPECT_GE(lowerRight.top, 10);
    EXPECT_EQ(lowerRight.right, 20);
    EXPECT_EQ(lowerRight.bottom, 20);

    EXPECT_EQ(Picture(arc(270, 0, kDrawStroked)), Picture(arc(270, 360, kDrawStroked)));
    const Ink upperRight = InkOf(arc(270, 0, kDrawStroked));
    EXPECT_GE(upperRight.left, 10);
    EXPECT_LE(upperRight.bottom, 10);

    Canvas full(21, 21);
    CDrawContext context(full);
    context.setFrameColor(kWhite);
    context.drawEllipse(box, kDrawStroked);
    // A sweep of 0 to 360 is the full outline and must not collapse to nothing because both angles
    // point the same way. Equal angles such as 30 and 30 are the empty case.
    EXPECT_EQ(Picture(arc(0, 360, kDrawStroked)), Picture(full));
    EXPECT_EQ(InkOf(arc(30, 30, kDrawFilledAndStroked)).count, 0) << "an empty sweep draws nothing";

    // The lower half disc: the chord is the middle row, included.
    const Canvas half = arc(0, 180, kDrawFilled);
    const Ink halfInk = InkOf(half);
    EXPECT_EQ(halfInk.top, 10);
    EXPECT_EQ(halfInk.bottom, 20);
    // The chord from three to nine o'clock passes through the centre, so the whole middle row is
    // filled, end pixels included.
    for (int x = 0; x <= 20; ++x) EXPECT_NE(half.at(x, 10), kBlack) << x;
    // Three quarters: the segment beyond the chord from 3 to 12 o'clock
    // holds the centre and the whole left half.
    const Canvas large = arc(0, 270, kDrawFilled);
    EXPECT_NE(large.at(10, 10), kBlack);
    EXPECT_NE(large.at(0, 10), kBlack);
    EXPECT_EQ(large.at(18, 2), kBlack) << "the cut-off upper right corner";
}

TEST(DrawShapes, LinesCoverBothEndsOnePixelPerStep) {
    struct Case {
        CPoint from, to;
    };
    // The cases cover level, upright, diagonal, shallow and steep lines, and a single point. The
    // last has fractional ends that drop to (1, 1) and (13, 6), giving 12 steps and 13 pixels; the
    // single point has 0 steps and 1 pixel.
    const Case cases[] = {{{1, 1}, {14, 1}},  {{1, 1}, {1, 14}},  {{1, 1}, {14, 14}}, {{14, 3}, {1, 9}},
                          {{3, 14}, {9, 1}},  {{2, 2}, {2, 2}},   {{1.9, 1.9}, {13.1, 6.7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        const auto draw = [&](CPoint a, CPoint b, bool antialias) {
            Canvas canvas(16, 16);
            CDrawContext context(canvas);
            context.setFrameColor(kWhite);
            context.setAntialias(antialias);
            context.moveTo(a);
            context.lineTo(b);
            return canvas;
        };
        const Canvas line = draw(c.from, c.to, false);
        // The casts drop the fraction, which equals flooring because all the coordinates are
        // positive.
        const int x0 = static_cast<int>(c.from.x), y0 = static_cast<int>(c.from.y);
        const int x1 = static_cast<int>(c.to.x), y1 = static_cast<int>(c.to.y);
        EXPECT_NE(line.at(x0, y0), kBlack);
        EXPECT_NE(line.at(x1, y1), kBlack);
        // One pixel per step along the longer axis plus the starting one: from (14, 3) to (1, 9)
        // that is 13 + 1 = 14. A doubled or missing pixel at a bend would change the count.
        EXPECT_EQ(InkOf(line).count, std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1);
        EXPECT_EQ(Picture(line), Picture(draw(c.to, c.from, false))) << "either direction";

        // Antialiased, each step along the line carries one pixel's worth of
        // colour between its pixels.
        const Canvas smooth = draw(c.from, c.to, true);
        // The longer axis decides which way the line advances; equal lengths go by column. The
        // same choice tells the loop below whether to add up a column or a row.
        const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int k = 0; k <= steps; ++k) {
            // Counting starts from the smaller end, so lines that run leftwards or upwards are
            // walked too.
            const int u = std::min(xMajor ? x0 : y0, xMajor ? x1 : y1) + k;
            int total = 0;
            // The line is white on black, so the blue byte alone measures how much of a pixel is
            // covered. The sum across the line should be one full pixel, 255, with 3 allowed for
            // rounding.
            for (int v = 0; v < 16; ++v) total += static_cast<int>(smooth.at(xMajor ? u : v, xMajor ? v : u) & 0xFF);
            EXPECT_NEAR(total, 255, 3) << "step " << k;
        }
    }
}

// The line is 2e13 steps long and its ends don't fit 32-bit integers. The drawing has to go
// straight to the visible part, as walking every step would take far too long, and still hit the
// exact diagonal.
TEST(DrawShapes, FarLineEndsStillDrawTheVisiblePart) {
    Canvas canvas(16, 16);
    CDrawContext context(canvas);
    context.setFrameColor(kWhite);
    context.moveTo({-1e13, -1e13});
    context.lineTo({1e13, 1e13});
    const Ink ink = InkOf(canvas);
    EXPECT_EQ(ink.count, 16);
    for (int i = 0; i < 16; ++i) EXPECT_NE(canvas.at(i, i), kBlack) << i;
}

TEST(DrawShapes, OffsetMovesDrawingAndClipIsKeptInTheCanvas) {
    Canvas canvas(20, 20);
    CDrawContext context(canvas, CPoint{5, 3});
    // The clip is given in the caller's coordinates. With offset (5, 3) the 20 x 20 canvas covers
    // x from -5 to 15 and y from -3 to 17.
    EXPECT_EQ(context.getClipRect().left, -5);
    EXPECT_EQ(context.getClipRect().bottom, 17);

    context.setClipRect({-100, 0, 1000, 8});  // caller coordinates
    // Left and right are cut back to the canvas, while 0 and 8 already lie within it and stay as
    // they were.
    const CRect clip = context.getClipRect();
    EXPECT_EQ(clip.left, -5);
    EXPECT_EQ(clip.top, 0);
    EXPECT_EQ(clip.right, 15);
    EXPECT_EQ(clip.bottom, 8);

    context.setFillColor(kWhite);
    context.drawRect({0, 0, 4, 30}, kDrawFilled);
    const Ink ink = InkOf(canvas);
    // Caller columns 0 to 3 land on canvas columns 5 to 8. The rectangle is 30 high, so its bottom
    // is set by the clip.
    EXPECT_EQ(ink.left, 5);
    EXPECT_EQ(ink.right, 8);
    EXPECT_EQ(ink.top, 3);
    EXPECT_EQ(ink.bottom, 10);  // clip bottom 8 + offset 3, exclusive

    context.setClipRect({kNaN, 0, 10, 10});
    EXPECT_EQ(context.getClipRect().width(), 0);
    // This rectangle would cover the whole canvas, so even one pixel let through would raise the
    // ink count above the earlier one.
    context.drawRect({-100, -100, 100, 100}, kDrawFilled);
    EXPECT_EQ(InkOf(canvas).count, ink.count) << "a NaN clip is empty";
}

// Whatever the coordinates, nothing outside the clip changes (and, under
// the address sanitizer, nothing outside the canvas is touched).
TEST(DrawShapes, HostileCoordinatesStayInsideTheClip) {
    // 2147483648 is one more than the largest 32-bit int, and -0.5 floors to -1 but truncates to
    // 0. The value 7.5 lies within the clip, so the pairs also join an ordinary coordinate with an
    // extreme one.
    const double values[] = {kNaN, kInf, -kInf, 1e300, -1e300, 1e12, -1e9, 2147483648.0, -0.5, 7.5};
    const CRect clip{5, 5, 15, 15};
    // Each operation takes a pair of values and uses them as edges, angles or line ends. Pairs run
    // in both orders and with equal values, which brings in reversed and empty shapes.
    std::vector<std::function<void(CDrawContext&, double, double)>> operations = {
        [](CDrawContext& c, double a, double b) { c.drawRect({a, 6, b, 12}, kDrawFilledAndStroked); },
        [](CDrawContext& c, double a, double b) { c.drawRect({6, a, 12, b}, kDrawStroked); },
        [](CDrawContext& c, double a, double b) { c.drawEllipse({a, a, b, b}, kDrawFilledAndStroked); },
        [](CDrawContext& c, double a, double b) { c.drawEllipse({-a, 6, b, 12}, kDrawFilled); },
        [](CDrawContext& c, double a, double b) { c.drawArc({a, 6, b, 14}, a, b, kDrawFilledAndStroked); },
        [](CDrawContext& c, double a, double b) { c.drawArc({0, 0, 20, 20}, a, b, kDrawFilledAndStroked); },
        [](CDrawContext& c, double a, double b) {
            c.moveTo({a, b});
            c.lineTo({b, a});
        },
        [](CDrawContext& c, double a, double b) {
            c.moveTo({10, 10});
            c.lineTo({a, b});
        },
        [](CDrawContext& c, double a, double b) { c.drawPoint({a, b}, kRed); },
    };
    for (const bool antialias : {false, true}) {
        for (std::size_t op = 0; op < operations.size(); ++op) {
            for (const double a : values) {
                for (const double b : values) {
                    // A fresh canvas for each of the 2 * 9 * 10 * 10 = 1800 combinations, so a
                    // stray pixel can be put down to the one operation and pair in the message.
                    Canvas canvas(20, 20);
                    CDrawContext context(canvas);
                    context.setClipRect(clip);
                    context.setAntialias(antialias);
                    // Operations with an even index get a thin line and odd ones a line of 3,
                    // whose extra width could reach past the clip where a thin line would not.
                    context.setLineWidth(op % 2 == 0 ? 1 : 3);
                    // Frame and fill both differ from the black canvas, so a stray pixel from
                    // either shows up.
                    context.setFrameColor(kWhite);
                    context.setFillColor(kBlue);
                    operations[op](context, a, b);
                    for (int y = 0; y < 20; ++y) {
                        for (int x = 0; x < 20; ++x) {
                            if (!clip.contains({static_cast<double>(x), static_cast<double>(y)})) {
                                ASSERT_EQ(canvas.at(x, y), kBlack)
                                    << "operation " << op << " with " << a << ", " << b << " at " << x << "," << y;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(DrawShapes, TranslucentColoursBlendOnceOverTheCanvas) {
    Canvas canvas(12, 12, 0xFF0000FFu);
    CDrawContext context(canvas);
    context.setFillColor(CColor{255, 0, 0, 128});
    context.drawRect({0, 0, 12, 4}, kDrawFilled);
    // Red gets 128 (0x80) and the blue underneath keeps 127 (0x7F).
    EXPECT_EQ(canvas.at(3, 2), 0xFF80007Fu);

    // Every outline pixel is laid once, corners too.
    context.setFrameColor(CColor{255, 255, 255, 100});
    // This outline and the ellipse share the box of rows 4 to 11, below the red fill, so the
    // pixels compared next all started as plain blue.
    context.drawRect({0, 4, 12, 12}, kDrawStroked);
    context.drawEllipse({0, 4, 12, 12}, kDrawStroked);
    // The ellipse touches the box sides at their middles but not the corners. Pixel (6, 4)
    // therefore carries two layers, its red rising to 100 and then about 161, while the corner (0,
    // 4) carries one.
    const std::uint32_t rectOnly = canvas.at(0, 4), both = canvas.at(6, 4);
    EXPECT_NE(rectOnly, both);
    EXPECT_EQ(canvas.at(11, 11), rectOnly);
    EXPECT_EQ(canvas.at(0, 11), rectOnly);
    EXPECT_EQ(canvas.at(11, 4), rectOnly);
    // The bottom middle also has one layer from each shape, so it must match the top middle.
    EXPECT_EQ(canvas.at(6, 11), both);

    // On a transparent canvas the alpha builds up.
    Canvas clear(2, 2, 0x00000000u);
    CDrawContext onClear(clear);
    onClear.setFillColor(CColor{255, 255, 255, 128});
    onClear.drawRect({0, 0, 2, 2}, kDrawFilled);
    EXPECT_EQ(clear.at(0, 0) >> 24, 128u);
    onClear.drawRect({0, 0, 2, 2}, kDrawFilled);
    // The second layer covers only what the first left open: 128 + 128 * 127 / 255 = 191.75,
    // rounded to 192.
    EXPECT_EQ(clear.at(0, 0) >> 24, 192u);
}

TEST(DrawShapes, DrawPointSetsOnePixelAndKeepsTheFrameSettings) {
    Canvas canvas(8, 8);
    CDrawContext context(canvas, CPoint{1, 2});
    context.setFrameColor(kGreen);
    context.setLineWidth(3);
    // With offset (1, 2) the point is at (3.7, 5.2), which floors to pixel (3, 5). It takes its
    // own colour and one pixel, whatever the frame colour and line width are.
    context.drawPoint({2.7, 3.2}, kRed);
    EXPECT_EQ(canvas.at(3, 5), 0xFFFF0000u);
    EXPECT_EQ(InkOf(canvas).count, 1);
    EXPECT_EQ(context.getFrameColor().green, 255);
    EXPECT_EQ(context.getFrameColor().red, 0);
    EXPECT_EQ(context.getLineWidth(), 3);
    // The line after it still uses the frame settings.
    context.moveTo({0, 0});
    // The line runs along canvas row 2 from column 1 to 5. Row 3 is inked only because the width
    // of 3 spreads it one row to either side.
    context.lineTo({4, 0});
    EXPECT_EQ(canvas.at(2, 2), 0xFF00FF00u);
    EXPECT_EQ(canvas.at(2, 3), 0xFF00FF00u) << "three pixels wide";
}

}  // namespace
