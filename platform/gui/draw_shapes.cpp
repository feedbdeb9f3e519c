// Rectangles, ellipses and arcs. All three share one pixel box: the filled
// rectangle covers it, and the rectangle's outline, the ellipse and the arc
// run along its outer pixels (the path is one pixel smaller than the box).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gui/draw_context.h"
#include "platform/gui/ellipse_raster.h"
#include "platform/gui/raster_target.h"

namespace {

bool Fills(CDrawStyle style) { return style == kDrawFilled || style == kDrawFilledAndStroked; }
bool Strokes(CDrawStyle style) { return style == kDrawStroked || style == kDrawFilledAndStroked; }

// The result is a whole number from 1 to 64, with halves rounded up: 2.5 gives 3. The negated test
// also turns NaN into 1.
std::int64_t Thickness(double lineWidth) {
    if (!(lineWidth > 1)) return 1;
    return static_cast<std::int64_t>(std::lround(std::min(lineWidth, 64.0)));
}

// Coverage of a band `width` wide lying just inside the edge, for a pixel
// whose centre is `distance` from the edge (negative inside).
double RingCoverage(double distance, double width) {
    // The band's middle lies at -half, and coverage falls off evenly on both sides of it. At width
    // 1 a distance of -0.5 gives 1, while 0 and -1 each give 0.5.
    const double half = width / 2;
    return std::clamp(half + 0.5 - std::fabs(distance + half), 0.0, 1.0);
}

// Half when the centre is on the edge, full from half a pixel inside, none from half a pixel
// outside.
double FillCoverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

}  // namespace

// Works in whole pixels, so the antialias setting makes no difference here. With both styles the
// frame is blended over the fill, and a translucent frame shows the fill through it.
void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    raster::PixelBox box;
    if (!raster::ToPixelBox(rect, offset_, scale_, box) || box.empty()) return;
    const raster::Target t = target();
    if (t.empty()) return;
    if (Fills(style)) t.blendBlock(box.left, box.top, box.right(), box.bottom(), fillColor_);
    if (!Strokes(style)) return;
    const std::int64_t k = Thickness(lineWidth_ * scale_);
    // No interior is left between opposite bands: in a box 5 wide, k = 3 would need 6 columns. A
    // single block avoids blending the overlap twice.
    if (2 * k >= box.width || 2 * k >= box.height) {
        t.blendBlock(box.left, box.top, box.right(), box.bottom(), frameColor_);
        return;
    }
    // Four disjoint bands, so a translucent colour is laid once everywhere.
    t.blendBlock(box.left, box.top, box.right(), box.top + k - 1, frameColor_);
    t.blendBlock(box.left, box.bottom() - k + 1, box.right(), box.bottom(), frameColor_);
    // The side bands skip the k rows already covered at top and bottom. In a 10 x 8 box at 0, 0
    // with k = 2 they take rows 2 to 5.
    t.blendBlock(box.left, box.top + k, box.left + k - 1, box.bottom() - k, frameColor_);
    t.blendBlock(box.right() - k + 1, box.top + k, box.right(), box.bottom() - k, frameColor_);
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
    raster::PixelBox box;
    if (!raster::ToPixelBox(rect, offset_, scale_, box) || box.empty()) return;
    const raster::Target t = target();
    if (t.empty()) return;
    const EllipseRaster ellipse(box);
    if (Fills(style)) {
        // The edge walk also visits the interior, where the distance is far enough below zero for
        // full coverage, so one pass fills the whole ellipse.
        if (antialias_) {
            ellipse.forEachEdgePixel(t, [&](std::int64_t x, std::int64_t y, double distance) {
                t.blendPixel(x, y, fillColor_, raster::CoverageByte(FillCoverage(distance)));
            });
        } else {
            // The box's bottom row is inclusive and the clip's exclusive, hence the - 1.
            const std::int64_t top = std::max(box.top, t.clipTop);
            const std::int64_t bottom = std::min(box.bottom(), t.clipBottom - 1);
            for (std::int64_t y = top; y <= bottom; ++y) {
                std::int64_t first = 0, last = 0;
                if (ellipse.span(y, first, last)) t.blendSpan(y, first, last, fillColor_);
            }
        }
    }
    if (!Strokes(style)) return;
    if (antialias_) {
        const double width = static_cast<double>(Thickness(lineWidth_ * scale_));
        // Pixels deeper than the band are visited too, but get coverage 0.
        ellipse.forEachEdgePixel(t, [&](std::int64_t x, std::int64_t y, double distance) {
            t.blendPixel(x, y, frameColor_, raster::CoverageByte(RingCoverage(distance, width)));
        });
    } else {
        ellipse.forEachOutlineRun(t, Thickness(lineWidth_ * scale_), [&](std::int64_t y, std::int64_t first, std::int64_t last) {
            t.blendSpan(y, first, last, frameColor_);
        });
    }
}

void CDrawContext::drawArc(const CRect& rect, double startAngle, double endAngle, CDrawStyle style) {
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
    // One turn is added at most: 350 to 10 becomes a sweep of 20, while 800 to 10 stays negative
    // and draws nothing.
    if (startAngle > endAngle) endAngle += 360;
    const double sweep = endAngle - startAngle;
    // Equal angles draw nothing; the whole ellipse takes a sweep of 360 or more.
    if (!(sweep > 0)) return;
    raster::PixelBox box;
    if (!raster::ToPixelBox(rect, offset_, scale_, box) || box.empty()) return;
    const raster::Target t = target();
    if (t.empty()) return;
    const EllipseRaster ellipse(box);
    const ArcSweep arc(ellipse, startAngle, sweep);
    if (Fills(style) && !arc.degenerate()) {
        // Inside the ellipse and on the arc's side of the chord; a pixel
        // whose centre lies on the chord belongs to the segment.
        const auto chordCoverage = [&](double x, double y) {
            // full() is asked first because a full sweep has no chord to measure from.
            return arc.full() ? 1.0 : std::clamp(arc.chordDistance(x, y) + 0.5, 0.0, 1.0);
        };
        if (antialias_) {
            ellipse.forEachEdgePixel(t, [&](std::int64_t x, std::int64_t y, double distance) {
                // Where the edge and the chord both cut a pixel, the two coverages multiply: half
                // of each gives a quarter.
                const double coverage =
                    FillCoverage(distance) * chordCoverage(static_cast<double>(x), static_cast<double>(y));
                t.blendPixel(x, y, fillColor_, raster::CoverageByte(coverage));
            });
        } else {
            const std::int64_t top = std::max(box.top, t.clipTop);
            const std::int64_t bottom = std::min(box.bottom(), t.clipBottom - 1);
            for (std::int64_t y = top; y <= bottom; ++y) {
                std::int64_t first = 0, last = 0;
                if (!ellipse.span(y, first, last)) continue;
                // This loop tests pixel by pixel, so the run is cut to the clip first to bound the
                // work.
                first = std::max(first, t.clipLeft);
                last = std::min(last, t.clipRight - 1);
                for (std::int64_t x = first; x <= last; ++x) {
                    // Centres less than half a pixel beyond the chord still count: -0.4 is in,
                    // -0.5 is out. The 1e-6 keeps rounding from deciding the -0.5 case.
                    const bool inside =
                        arc.full() || arc.chordDistance(static_cast<double>(x), static_cast<double>(y)) > -0.5 + 1e-6;
                    if (inside) t.blendPixel(x, y, fillColor_);
                }
            }
        }
    }
    if (!Strokes(style)) return;
    if (antialias_) {
        const double width = static_cast<double>(Thickness(lineWidth_ * scale_));
        ellipse.forEachEdgePixel(t, [&](std::int64_t x, std::int64_t y, double distance) {
            // The arc's ends are cut by pixel centre, all or nothing; only the band's two sides
            // are smoothed.
            if (!arc.contains(static_cast<double>(x), static_cast<double>(y))) return;
            t.blendPixel(x, y, frameColor_, raster::CoverageByte(RingCoverage(distance, width)));
        });
    } else {
        ellipse.forEachOutlineRun(t, Thickness(lineWidth_ * scale_), [&](std::int64_t y, std::int64_t first, std::int64_t last) {
            for (std::int64_t x = first; x <= last; ++x) {
                if (arc.contains(static_cast<double>(x), static_cast<double>(y))) t.blendPixel(x, y, frameColor_);
            }
        });
    }
}
