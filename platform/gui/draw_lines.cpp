// Lines: Bresenham's pixels without antialiasing, a band of coverage one
// line width high (wide) across the major axis with it. Both end points are
// drawn. Only the part of the line inside the clip is walked, so a line of
// any length costs at most the clip's size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/gui/draw_context.h"
#include "platform/gui/raster_target.h"

namespace {

// End points beyond this are first cut to the clip (in doubles) so that the
// exact integer walk below cannot overflow.
constexpr double kExactLimit = 16777216.0;  // 2^24

std::int64_t WholeWidth(double width) {
    if (!(width > 1)) return 1;
    return static_cast<std::int64_t>(std::lround(std::min(width, 64.0)));
}

// Liang-Barsky: cuts the segment to the box; false when nothing remains.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
                 double bottom) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        if (t0 > t1) return false;
    }
    const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    const double nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

struct Line {
    const raster::Target& target;
    CColor color;
    bool xMajor;

    // A run of pixels across the major axis at u, from v0 to v1 inclusive.
    void across(std::int64_t u, std::int64_t v0, std::int64_t v1, std::uint32_t coverage) const {
        if (xMajor) {
            for (std::int64_t v = v0; v <= v1; ++v) target.blendPixel(u, v, color, coverage);
        } else {
            target.blendSpan(u, v0, v1, color, coverage);
        }
    }
};

void StrokeLine(const raster::Target& target, double fx0, double fy0, double fx1, double fy1, CColor color,
                bool antialias, double lineWidth) {
    if (target.empty()) return;
    const std::int64_t width = WholeWidth(lineWidth);
    const double farthest = std::max({std::fabs(fx0), std::fabs(fy0), std::fabs(fx1), std::fabs(fy1)});
    if (farthest > kExactLimit) {
        const double margin = static_cast<double>(width) + 2;
        if (!ClipSegment(fx0, fy0, fx1, fy1, static_cast<double>(target.clipLeft) - margin,
                         static_cast<double>(target.clipTop) - margin,
                         static_cast<double>(target.clipRight) + margin,
                         static_cast<double>(target.clipBottom) + margin)) {
            return;
        }
    }
    const auto x0 = static_cast<std::int64_t>(std::floor(fx0)), y0 = static_cast<std::int64_t>(std::floor(fy0));
    const auto x1 = static_cast<std::int64_t>(std::floor(fx1)), y1 = static_cast<std::int64_t>(std::floor(fy1));

    // Walked from the end with the smaller major coordinate, so a line
    // drawn either way round covers the same pixels.
    const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    const bool forward = xMajor ? x0 <= x1 : y0 <= y1;
    const std::int64_t u0 = xMajor ? (forward ? x0 : x1) : (forward ? y0 : y1);
    const std::int64_t v0 = xMajor ? (forward ? y0 : y1) : (forward ? x0 : x1);
    const std::int64_t u1 = xMajor ? (forward ? x1 : x0) : (forward ? y1 : y0);
    const std::int64_t v1 = xMajor ? (forward ? y1 : y0) : (forward ? x1 : x0);
    const std::int64_t du = u1 - u0, dv = std::llabs(v1 - v0);
    const std::int64_t sv = v1 >= v0 ? 1 : -1;

    // The steps k (u = u0 + k) whose pixels fall inside the clip's range
    // along the major axis.
    const std::int64_t uLow = xMajor ? target.clipLeft : target.clipTop;
    const std::int64_t uHigh = (xMajor ? target.clipRight : target.clipBottom) - 1;
    const std::int64_t kFirst = std::max<std::int64_t>(0, uLow - u0);
    const std::int64_t kLast = std::min<std::int64_t>(du, uHigh - u0);

    const Line line{target, color, xMajor};
    if (!antialias) {
        const std::int64_t before = (width - 1) / 2;
        for (std::int64_t k = kFirst; k <= kLast; ++k) {
            // Bresenham's choice: the minor coordinate rounded half up.
            const std::int64_t v = du == 0 ? v0 : v0 + sv * ((2 * k * dv + du) / (2 * du));
            line.across(u0 + k, v - before, v - before + width - 1, 255);
        }
        return;
    }
    const double slope = du == 0 ? 0.0 : static_cast<double>(dv) / static_cast<double>(du);
    // The band across the major axis; a wide line's band grows with the
    // slope so that its width across the line stays the line width.
    const double half = width <= 1 ? 0.5 : 0.5 * static_cast<double>(width) * std::sqrt(1 + slope * slope);
    for (std::int64_t k = kFirst; k <= kLast; ++k) {
        const double centre =
            static_cast<double>(v0) + static_cast<double>(sv) * static_cast<double>(k) * slope;
        const double low = centre - half, high = centre + half;
        const auto first = static_cast<std::int64_t>(std::floor(low + 0.5));
        const auto last = static_cast<std::int64_t>(std::ceil(high - 0.5));
        for (std::int64_t v = first; v <= last; ++v) {
            const double pixel = static_cast<double>(v);
            const double overlap = std::min(pixel + 0.5, high) - std::max(pixel - 0.5, low);
            const std::uint32_t coverage = raster::CoverageByte(overlap);
            if (coverage != 0) line.across(u0 + k, v, v, coverage);
        }
    }
}

}  // namespace

void CDrawContext::moveTo(CPoint p) { penPosition_ = p; }

void CDrawContext::lineTo(CPoint p) {
    const CPoint from = penPosition_;
    penPosition_ = p;
    const double x0 = (from.x + offset_.x) * scale_, y0 = (from.y + offset_.y) * scale_;
    const double x1 = (p.x + offset_.x) * scale_, y1 = (p.y + offset_.y) * scale_;
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return;
    // Infinite end points are clamped like every other far coordinate.
    const auto clamp = [](double v) { return std::clamp(v, -raster::kCoordinateLimit, raster::kCoordinateLimit); };
    StrokeLine(target(), clamp(x0), clamp(y0), clamp(x1), clamp(y1), frameColor_, antialias_, lineWidth_ * scale_);
}
