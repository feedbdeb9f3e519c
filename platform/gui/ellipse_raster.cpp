/*
 * Turns a pixel box into the ellipse that fills it, and cuts arcs out of that ellipse by angle and
 * by chord. Without antialiasing, span gives the run of pixels in a row, and the outline walk
 * compares the spans of nearby rows to find the border. With antialiasing, the edge walk hands out
 * pixels with their signed distance, negative inside, and the caller turns that into coverage.
 * ArcSweep takes its chord from the ellipse's edge points once, at construction, and then answers
 * for single pixels. Coordinates refer to pixel centres.
 */
#include "platform/gui/ellipse_raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

std::int64_t Floor(double v) { return static_cast<std::int64_t>(std::floor(v)); }
std::int64_t Ceil(double v) { return static_cast<std::int64_t>(std::ceil(v)); }

}  // namespace

// Quarter turns are set exactly, since the library's cosine of 90 degrees is not quite 0. Negative
// angles wrap first: -90 becomes 270 and gives 0, -1.
void CosSinDegrees(double degrees, double& c, double& s) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    if (r == 0) {
        c = 1, s = 0;
    } else if (r == 90) {
        c = 0, s = 1;
    } else if (r == 180) {
        c = -1, s = 0;
    } else if (r == 270) {
        c = 0, s = -1;
    } else {
        const double radians = r * std::numbers::pi / 180.0;
        c = std::cos(radians);
        s = std::sin(radians);
    }
}

// Whole numbers are pixel centres, so a box from 0 with width 10 has its centre at 4.5 and radius
// 5, and the edge runs from -0.5 to 9.5. The box must not be empty, because the radii are
// divisors.
EllipseRaster::EllipseRaster(const raster::PixelBox& box)
    : box_(box),
      cx_(static_cast<double>(box.left) + static_cast<double>(box.width - 1) / 2),
      cy_(static_cast<double>(box.top) + static_cast<double>(box.height - 1) / 2),
      a_(static_cast<double>(box.width) / 2),
      b_(static_cast<double>(box.height) / 2) {}

// Takes the pixels whose centres lie inside. In a 5 x 5 box at 0, 0, row 0 has dy = -0.8 and half
// = 1.5 around 2, giving 1 to 3. The run is not cut to any clip.
bool EllipseRaster::span(std::int64_t y, std::int64_t& first, std::int64_t& last) const {
    if (y < box_.top || y > box_.bottom()) return false;
    const double dy = (static_cast<double>(y) - cy_) / b_;
    const double half = a_ * std::sqrt(std::max(0.0, 1 - dy * dy));
    first = Ceil(cx_ - half);
    last = Floor(cx_ + half);
    // In a box 2 wide and 10 high, row 0 has half about 0.44 around 0.5 and holds no centre, so
    // both pixels 0 and 1 are taken.
    if (first > last) {
        // A row through the narrow end: the pixel or two nearest the centre.
        first = Floor(cx_);
        last = Ceil(cx_);
    }
    first = std::max(first, box_.left);
    last = std::min(last, box_.right());
    return true;
}

void EllipseRaster::forEachOutlineRun(
    const raster::Target& target, std::int64_t thickness,
    const std::function<void(std::int64_t, std::int64_t, std::int64_t)>& run) const {
    const std::int64_t top = std::max(box_.top, target.clipTop);
    const std::int64_t bottom = std::min(box_.bottom(), target.clipBottom - 1);
    const auto clipped = [&](std::int64_t y, std::int64_t first, std::int64_t last) {
        first = std::max(first, target.clipLeft);
        last = std::min(last, target.clipRight - 1);
        if (first <= last) run(y, first, last);
    };
    for (std::int64_t y = top; y <= bottom; ++y) {
        std::int64_t first = 0, last = 0;
        // The result can be ignored: y is already within the box, the only thing span refuses.
        span(y, first, last);
        // The interior: pixels whose neighbours up to thickness away in the
        // row and in the column are all inside (rows are convex runs).
        std::int64_t innerFirst = first + thickness, innerLast = last - thickness;
        for (std::int64_t j = 1; j <= thickness && innerFirst <= innerLast; ++j) {
            for (const std::int64_t row : {y - j, y + j}) {
                std::int64_t f = 0, l = 0;
                // A neighbour row outside the box means no interior here. The empty range 1 to 0
                // also ends the outer loop, and the whole row becomes outline.
                if (!span(row, f, l)) {
                    innerFirst = 1, innerLast = 0;
                    break;
                }
                innerFirst = std::max(innerFirst, f);
                innerLast = std::min(innerLast, l);
            }
        }
        if (innerFirst > innerLast) {
            clipped(y, first, last);
        } else {
            // The two runs lie on either side of the interior and never overlap, so a translucent
            // colour is blended once per pixel.
            if (innerFirst > first) clipped(y, first, innerFirst - 1);
            if (innerLast < last) clipped(y, innerLast + 1, last);
        }
    }
}

void EllipseRaster::forEachEdgePixel(const raster::Target& target,
                                     const std::function<void(std::int64_t, std::int64_t, double)>& visit) const {
    const std::int64_t top = std::max(box_.top, target.clipTop);
    const std::int64_t bottom = std::min(box_.bottom(), target.clipBottom - 1);
    for (std::int64_t y = top; y <= bottom; ++y) {
        // The widest the area gets anywhere within this pixel row.
        const double yc = static_cast<double>(y);
        // Measuring at the row's centre would miss pixels that the curve only partly enters near
        // the top and bottom.
        const double nearest = std::clamp(cy_, yc - 0.5, yc + 0.5);
        const double dy = (nearest - cy_) / b_;
        const double half = a_ * std::sqrt(std::max(0.0, 1 - dy * dy));
        // One extra column on each side catches partly covered pixels.
        const std::int64_t first = std::max({box_.left, target.clipLeft, Floor(cx_ - half) - 1});
        const std::int64_t last = std::min({box_.right(), target.clipRight - 1, Ceil(cx_ + half) + 1});
        for (std::int64_t x = first; x <= last; ++x) visit(x, y, distance(static_cast<double>(x), yc));
    }
}

double EllipseRaster::distance(double x, double y) const {
    // The implicit function over the length of its gradient: close to the
    // true distance near the edge, which is all coverage needs.
    const double dx = x - cx_, dy = y - cy_;
    const double a2 = a_ * a_, b2 = b_ * b_;
    // On a circle of radius 5, a point 4 from the centre has f = -0.36 and gradient 0.32, giving
    // -1.125 where the true distance is -1.
    const double f = dx * dx / a2 + dy * dy / b2 - 1;
    const double gradient = 2 * std::hypot(dx / a2, dy / b2);
    // The gradient vanishes at the centre; the huge value stands for deep inside and avoids
    // dividing by zero.
    if (gradient < 1e-12) return f < 0 ? -1e30 : 1e30;
    return f / gradient;
}

void EllipseRaster::edgePoint(double degrees, double& x, double& y) const {
    double c = 0, s = 0;
    CosSinDegrees(degrees, c, s);
    // The angle is the real direction from the centre, as contains measures it, not the ellipse's
    // parameter. With radii 10 and 5, 45 degrees gives t of about 6.32, or 4.47 along each axis.
    const double t = 1 / std::hypot(c / a_, s / b_);
    x = cx_ + t * c;
    y = cy_ + t * s;
}

ArcSweep::ArcSweep(const EllipseRaster& ellipse, double startDegrees, double sweepDegrees)
    : cx_(ellipse.centreX()), cy_(ellipse.centreY()), sweep_(sweepDegrees), full_(sweepDegrees >= 360) {
    start_ = std::fmod(startDegrees, 360.0);
    if (start_ < 0) start_ += 360.0;
    if (full_) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, mx = 0, my = 0;
    ellipse.edgePoint(startDegrees, x1, y1);
    ellipse.edgePoint(startDegrees + sweepDegrees, x2, y2);
    ellipse.edgePoint(startDegrees + sweepDegrees / 2, mx, my);
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (length < 1e-9) {
        // The ends meet: all round for a sweep near 360, nothing near 0.
        full_ = sweepDegrees > 180;
        degenerate_ = !full_;
        return;
    }
    px_ = x1;
    py_ = y1;
    nx_ = -(y2 - y1) / length;
    ny_ = (x2 - x1) / length;
    // The arc's midpoint decides which side is positive, so sweeps above 180 keep the larger part.
    if ((mx - x1) * nx_ + (my - y1) * ny_ < 0) {
        nx_ = -nx_;
        ny_ = -ny_;
    }
}

bool ArcSweep::contains(double x, double y) const {
    if (full_) return true;
    double relative = std::atan2(y - cy_, x - cx_) * 180.0 / std::numbers::pi - start_;
    // Wrapping makes the angle count onward from the start. With start 350 and sweep 20, a pixel
    // at 5 degrees gives -345, then 15, and is in; one at 30 gives 40 and is out.
    relative = std::fmod(relative, 360.0);
    if (relative < 0) relative += 360.0;
    return relative <= sweep_ + 1e-9;
}

// Positive on the arc's side. Meaningful only when the sweep is neither full nor degenerate, as
// the constructor returns before setting the chord in those cases.
double ArcSweep::chordDistance(double x, double y) const { return (x - px_) * nx_ + (y - py_) * ny_; }
