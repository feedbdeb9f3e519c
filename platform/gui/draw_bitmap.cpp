// Image copies. At the bitmap's own density the copied area is cut to the
// bitmap, then to the clip, before any pixel is touched, and the rows are
// plain integer loops; at another density each canvas pixel reads the
// nearest bitmap pixel (a fallback: art is prepared at the drawing's scale).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gui/draw_context.h"
#include "platform/gui/raster_target.h"

namespace {

// One row, each source pixel's alpha as it is.
void BlendRow(std::uint32_t* dst, const std::uint32_t* src, std::int64_t count) {
    // Opaque pixels replace the canvas and clear ones leave it alone, so only partial alpha pays
    // for a blend.
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint32_t s = src[i];
        const std::uint32_t a = s >> 24;
        if (a == 255) {
            dst[i] = s;
        } else if (a != 0) {
            dst[i] = raster::BlendOver(dst[i], s, a);
        }
    }
}

// One row, each source pixel's alpha times alpha / 255.
void BlendRowScaled(std::uint32_t* dst, const std::uint32_t* src, std::int64_t count, std::uint32_t alpha) {
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint32_t s = src[i];
        // Both alphas run from 0 to 255, so their product is brought back to that range: 128 with
        // 128 gives about 64.
        const std::uint32_t a = raster::Div255((s >> 24) * alpha);
        if (a != 0) dst[i] = raster::BlendOver(dst[i], s, a);
    }
}

}  // namespace

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& destination, CPoint sourceOffset,
                              std::uint8_t alpha) {
    if (alpha == 0) return;
    raster::PixelBox box;
    std::int64_t sx = 0, sy = 0;
    if (!raster::ToPixelBox(destination, offset_, scale_, box) || box.empty()) return;
    const double density = bitmap.getDensity();
    // The comparison is exact: a density even slightly off the scale takes the per-pixel path.
    if (density != scale_) {
        drawBitmapResampled(bitmap, box, sourceOffset, alpha);
        return;
    }
    // The offset is in drawing units and density turns it into bitmap pixels, so an offset of 10
    // at density 2 starts at column 20. An offset that cannot be converted draws nothing.
    if (!raster::FloorToPixel(sourceOffset.x * density, sx) || !raster::FloorToPixel(sourceOffset.y * density, sy))
        return;
    const raster::Target t = target();
    if (t.empty()) return;

    std::int64_t dx = box.left, dy = box.top, w = box.width, h = box.height;
    // Cut to the bitmap: source columns [sx, sx + w) within [0, width).
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    const std::int64_t bitmapWidth = bitmap.getWidth(), bitmapHeight = bitmap.getHeight();
    // This may go negative when the offset lies past the bitmap's edge; the later cuts tolerate
    // that, and the size check after them ends the call.
    w = std::min(w, bitmapWidth - sx);
    h = std::min(h, bitmapHeight - sy);
    // Cut to the clip.
    if (dx < t.clipLeft) {
        // Source and destination advance together so that the visible part keeps its place: with
        // the clip at 10 and dx 4, six source columns are skipped.
        const std::int64_t cut = t.clipLeft - dx;
        sx += cut;
        w -= cut;
        dx = t.clipLeft;
    }
    if (dy < t.clipTop) {
        const std::int64_t cut = t.clipTop - dy;
        sy += cut;
        h -= cut;
        dy = t.clipTop;
    }
    w = std::min(w, t.clipRight - dx);
    h = std::min(h, t.clipBottom - dy);
    // Has to come before the pointers are formed, because sx and sy may still lie outside the
    // bitmap when nothing is left to copy.
    if (w <= 0 || h <= 0) return;

    const std::uint32_t* src = bitmap.pixels() + sy * bitmapWidth + sx;
    std::uint32_t* dst = t.pixels + dy * t.stride + dx;
    for (std::int64_t row = 0; row < h; ++row, src += bitmapWidth, dst += t.stride) {
        // The alpha test comes first because a whole-row copy would ignore alpha; the copy is
        // right only when both the image and the call are fully opaque.
        if (alpha != 255) {
            BlendRowScaled(dst, src, w, alpha);
        } else if (bitmap.opaque_) {
            std::memcpy(dst, src, static_cast<std::size_t>(w) * sizeof *dst);
        } else {
            BlendRow(dst, src, w);
        }
    }
}

// Walks the part of box inside the clip and maps each canvas pixel back to a bitmap pixel. The
// bitmap's own bounds are tested per pixel, so parts of box beyond the image stay untouched.
void CDrawContext::drawBitmapResampled(const CBitmap& bitmap, const raster::PixelBox& box, CPoint sourceOffset,
                                       std::uint8_t alpha) {
    const raster::Target t = target();
    if (t.empty()) return;
    const double density = bitmap.getDensity();
    // At density 2 and scale 1 the step is 2, and canvas pixels 0 and 1 read columns 1 and 3; at
    // density 1 and scale 2 it is 0.5, and each column is read twice.
    const double step = density / scale_;  // bitmap pixels per canvas pixel
    double originX = sourceOffset.x * density, originY = sourceOffset.y * density;
    if (!std::isfinite(originX) || !std::isfinite(originY)) return;
    const std::int64_t left = std::max(box.left, t.clipLeft), right = std::min(box.left + box.width, t.clipRight);
    const std::int64_t top = std::max(box.top, t.clipTop), bottom = std::min(box.top + box.height, t.clipBottom);
    const std::int64_t bitmapWidth = bitmap.getWidth(), bitmapHeight = bitmap.getHeight();
    for (std::int64_t y = top; y < bottom; ++y) {
        // Measured from box.top, not from the clipped top, so that clipping does not shift the
        // picture. The 0.5 samples at the canvas pixel's centre.
        const double v = std::floor(originY + (static_cast<double>(y - box.top) + 0.5) * step);
        // The range is tested while v is still a double, because converting an out-of-range value
        // to an integer is undefined.
        if (!(v >= 0 && v < static_cast<double>(bitmapHeight))) continue;
        const std::uint32_t* row = bitmap.pixels() + static_cast<std::int64_t>(v) * bitmapWidth;
        std::uint32_t* dst = t.pixels + y * t.stride;
        for (std::int64_t x = left; x < right; ++x) {
            const double u = std::floor(originX + (static_cast<double>(x - box.left) + 0.5) * step);
            if (!(u >= 0 && u < static_cast<double>(bitmapWidth))) continue;
            const std::uint32_t s = row[static_cast<std::int64_t>(u)];
            const std::uint32_t a = raster::Div255((s >> 24) * alpha);
            if (a == 255) {
                dst[x] = s;
            } else if (a != 0) {
                dst[x] = raster::BlendOver(dst[x], s, a);
            }
        }
    }
}
