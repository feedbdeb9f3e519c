// The canvas as the rasterisers of the draw context see it: its pixels, the
// clip in canvas pixels, and source-over blending of straight-alpha colours
// scaled by a coverage. Every write is checked against the clip, which lies
// within the canvas, so callers may pass any pixel position.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/gui/geometry.h"

namespace raster {

// Coordinates beyond this many pixels are clamped to it: far enough that no
// canvas is affected, near enough that sums of a few never overflow.
inline constexpr double kCoordinateLimit = 1099511627776.0;  // 2^40

// The whole pixel at or below v, clamped to the limit; false for NaN.
inline bool FloorToPixel(double v, std::int64_t& out) {
    if (std::isnan(v)) return false;
    if (v > kCoordinateLimit) v = kCoordinateLimit;
    if (v < -kCoordinateLimit) v = -kCoordinateLimit;
    out = static_cast<std::int64_t>(std::floor(v));
    return true;
}

// A rectangle in whole canvas pixels: corners in either order, the offset
// added and the whole multiplied by the scale, left and top floored, width
// and height truncated.
struct PixelBox {
    std::int64_t left = 0, top = 0, width = 0, height = 0;
    std::int64_t right() const { return left + width - 1; }  // last column
    std::int64_t bottom() const { return top + height - 1; }  // last row
    bool empty() const { return width <= 0 || height <= 0; }
};

// False for a rectangle with NaN in it.
inline bool ToPixelBox(const CRect& rect, CPoint offset, double scale, PixelBox& box) {
    const CRect r = rect.normalized();
    return FloorToPixel((r.left + offset.x) * scale, box.left) && FloorToPixel((r.top + offset.y) * scale, box.top) &&
           FloorToPixel((r.right - r.left) * scale, box.width) && FloorToPixel((r.bottom - r.top) * scale, box.height);
}

// x / 255 rounded, exact for 0 <= x <= 255 * 255.
inline std::uint32_t Div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Source over: colour channels mixed by alpha (1..254), the destination
// alpha becoming alpha + destination alpha * (1 - alpha). src's own alpha
// byte is ignored.
inline std::uint32_t BlendOver(std::uint32_t dst, std::uint32_t src, std::uint32_t alpha) {
    const std::uint32_t inverse = 255 - alpha;
    std::uint32_t rb = (src & 0x00FF00FFu) * alpha + (dst & 0x00FF00FFu) * inverse + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    // The source's alpha lane counts as 255 so the result alpha comes out as
    // alpha + dst alpha * inverse / 255.
    const std::uint32_t sourceAg = 0x00FF0000u | ((src >> 8) & 0xFFu);
    std::uint32_t ag = sourceAg * alpha + ((dst >> 8) & 0x00FF00FFu) * inverse + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

inline std::uint32_t PackRgb(CColor c) {
    return 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

struct Target {
    std::uint32_t* pixels = nullptr;
    std::int64_t stride = 0;
    // The clip, half-open, within the canvas.
    std::int64_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;

    bool empty() const { return clipLeft >= clipRight || clipTop >= clipBottom; }

    // The colour at coverage / 255 of its alpha over pixel (x, y).
    void blendPixel(std::int64_t x, std::int64_t y, CColor color, std::uint32_t coverage = 255) const {
        if (x < clipLeft || x >= clipRight || y < clipTop || y >= clipBottom) return;
        const std::uint32_t alpha = Div255(std::uint32_t{color.alpha} * coverage);
        if (alpha == 0) return;
        std::uint32_t& dst = pixels[y * stride + x];
        dst = alpha == 255 ? PackRgb(color) : BlendOver(dst, PackRgb(color), alpha);
    }

    // The colour over pixels first..last (inclusive) of row y.
    void blendSpan(std::int64_t y, std::int64_t first, std::int64_t last, CColor color,
                   std::uint32_t coverage = 255) const {
        if (y < clipTop || y >= clipBottom) return;
        if (first < clipLeft) first = clipLeft;
        if (last >= clipRight) last = clipRight - 1;
        if (first > last) return;
        const std::uint32_t alpha = Div255(std::uint32_t{color.alpha} * coverage);
        if (alpha == 0) return;
        std::uint32_t* row = pixels + y * stride;
        const std::uint32_t packed = PackRgb(color);
        if (alpha == 255) {
            for (std::int64_t x = first; x <= last; ++x) row[x] = packed;
        } else {
            for (std::int64_t x = first; x <= last; ++x) row[x] = BlendOver(row[x], packed, alpha);
        }
    }

    // The colour over the pixel block [left, right] x [top, bottom] (inclusive).
    void blendBlock(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                    CColor color) const {
        if (top < clipTop) top = clipTop;
        if (bottom >= clipBottom) bottom = clipBottom - 1;
        for (std::int64_t y = top; y <= bottom; ++y) blendSpan(y, left, right, color);
    }
};

// A coverage fraction (any double, NaN as none) as 0..255.
inline std::uint32_t CoverageByte(double fraction) {
    if (!(fraction > 0)) return 0;
    if (fraction >= 1) return 255;
    return static_cast<std::uint32_t>(fraction * 255.0 + 0.5);
}

}  // namespace raster
