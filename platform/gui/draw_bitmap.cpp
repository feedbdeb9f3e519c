// Unscaled image copies. The copied area is cut to the bitmap, then to the
// clip, before any pixel is touched; the rows are plain integer loops.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/gui/draw_context.h"
#include "platform/gui/raster_target.h"

namespace {

// One row, each source pixel's alpha as it is.
void BlendRow(std::uint32_t* dst, const std::uint32_t* src, std::int64_t count) {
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
    if (!raster::ToPixelBox(destination, offset_, box) || box.empty()) return;
    if (!raster::FloorToPixel(sourceOffset.x, sx) || !raster::FloorToPixel(sourceOffset.y, sy)) return;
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
    w = std::min(w, bitmapWidth - sx);
    h = std::min(h, bitmapHeight - sy);
    // Cut to the clip.
    if (dx < t.clipLeft) {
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
    if (w <= 0 || h <= 0) return;

    const std::uint32_t* src = bitmap.pixels() + sy * bitmapWidth + sx;
    std::uint32_t* dst = t.pixels + dy * t.stride + dx;
    for (std::int64_t row = 0; row < h; ++row, src += bitmapWidth, dst += t.stride) {
        if (alpha != 255) {
            BlendRowScaled(dst, src, w, alpha);
        } else if (bitmap.opaque_) {
            std::memcpy(dst, src, static_cast<std::size_t>(w) * sizeof *dst);
        } else {
            BlendRow(dst, src, w);
        }
    }
}
