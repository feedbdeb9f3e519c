// The ellipse filling a pixel box, as the shape drawing sees it: whole
// pixels (centres inside) for hard edges, an approximate distance to the edge
// for coverage, and the angular sweep and chord of an arc on it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gui/raster_target.h"

class EllipseRaster {
public:
    // The ellipse touching all four sides of box (not empty). Its outline
    // runs through the centres of the box's outer pixels; its area reaches
    // the box's edges.
    explicit EllipseRaster(const raster::PixelBox& box);

    // The pixels of row y whose centres lie inside; every row of the box
    // has at least one. False outside the box.
    bool span(std::int64_t y, std::int64_t& first, std::int64_t& last) const;

    // Runs (y, first, last) of the hard outline `thickness` pixels thick:
    // inside pixels with an outside pixel within thickness steps up, down,
    // left or right. Only rows inside the target's clip are visited.
    void forEachOutlineRun(const raster::Target& target, std::int64_t thickness,
                           const std::function<void(std::int64_t, std::int64_t, std::int64_t)>& run) const;

    // Calls visit(x, y, distance) for each pixel of the clip that coverage
    // may reach, with the approximate signed distance (pixels, negative
    // inside) from its centre to the edge of the area.
    void forEachEdgePixel(const raster::Target& target,
                          const std::function<void(std::int64_t, std::int64_t, double)>& visit) const;

    double centreX() const { return cx_; }
    double centreY() const { return cy_; }
    // The point on the edge of the area in the direction of angle (degrees,
    // clockwise from three o'clock).
    void edgePoint(double degrees, double& x, double& y) const;

private:
    double distance(double x, double y) const;

    raster::PixelBox box_;
    double cx_, cy_;  // centre in pixel-centre coordinates
    double a_, b_;    // radii of the area: half the box's width and height
};

// The part of the ellipse an arc covers: the directions from the centre
// within the sweep, and the side of the chord the arc lies on.
class ArcSweep {
public:
    // From start degrees, sweep degrees clockwise (360 or more: all round).
    ArcSweep(const EllipseRaster& ellipse, double startDegrees, double sweepDegrees);

    bool full() const { return full_; }
    // Whether the direction from the centre to (x, y) lies within the sweep.
    bool contains(double x, double y) const;
    // Signed distance of (x, y) from the chord, positive on the arc's side.
    // Only for a sweep that is not full.
    double chordDistance(double x, double y) const;
    // True when the chord has no length (a sweep too small to cover a pixel).
    bool degenerate() const { return degenerate_; }

private:
    double cx_, cy_;
    double start_, sweep_;
    bool full_;
    bool degenerate_ = false;
    double px_ = 0, py_ = 0, nx_ = 0, ny_ = 0;  // a chord end and the unit normal
};

// Cosine and sine of an angle in degrees, exact at multiples of 90.
void CosSinDegrees(double degrees, double& c, double& s);
