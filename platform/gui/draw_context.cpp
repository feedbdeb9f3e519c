// The draw context's state: offset, clip and single pixels. Lines, shapes,
// images and text live in draw_lines.cpp, draw_shapes.cpp, draw_bitmap.cpp
// and draw_text.cpp.
#include "platform/gui/draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gui/font_face.h"
#include "platform/gui/raster_target.h"

namespace {

double UsableScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1; }

}  // namespace

CDrawContext::CDrawContext(Canvas& canvas, CPoint offset, double scale)
    : canvas_(canvas),
      offset_(offset),
      scale_(UsableScale(scale)),
      clip_{0, 0, static_cast<double>(std::max(canvas.width, 0)), static_cast<double>(std::max(canvas.height, 0))} {}

CDrawContext::~CDrawContext() = default;

void CDrawContext::setClipRect(const CRect& clip) {
    const CRect r = clip.normalized();
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    if (!raster::FloorToPixel((r.left + offset_.x) * scale_, left) ||
        !raster::FloorToPixel((r.top + offset_.y) * scale_, top) ||
        !raster::FloorToPixel((r.right + offset_.x) * scale_, right) ||
        !raster::FloorToPixel((r.bottom + offset_.y) * scale_, bottom)) {
        clip_ = CRect{};
        return;
    }
    const std::int64_t width = std::max(canvas_.width, 0);
    const std::int64_t height = std::max(canvas_.height, 0);
    left = std::clamp<std::int64_t>(left, 0, width);
    right = std::clamp<std::int64_t>(right, left, width);
    top = std::clamp<std::int64_t>(top, 0, height);
    bottom = std::clamp<std::int64_t>(bottom, top, height);
    clip_ = CRect{static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                  static_cast<double>(bottom)};
}

CRect CDrawContext::getClipRect() const {
    return CRect{clip_.left / scale_ - offset_.x, clip_.top / scale_ - offset_.y, clip_.right / scale_ - offset_.x,
                 clip_.bottom / scale_ - offset_.y};
}

raster::Target CDrawContext::target() {
    raster::Target t;
    // A canvas whose pixel vector does not hold width x height pixels is
    // treated as empty rather than trusted.
    const bool consistent = canvas_.width > 0 && canvas_.height > 0 &&
                            canvas_.pixels.size() >= static_cast<std::size_t>(canvas_.width) *
                                                         static_cast<std::size_t>(canvas_.height);
    if (!consistent) return t;
    t.pixels = canvas_.pixels.data();
    t.stride = canvas_.width;
    t.clipLeft = static_cast<std::int64_t>(clip_.left);
    t.clipTop = static_cast<std::int64_t>(clip_.top);
    t.clipRight = static_cast<std::int64_t>(clip_.right);
    t.clipBottom = static_cast<std::int64_t>(clip_.bottom);
    return t;
}

// The pixel is written directly, so the frame colour and line width stay as
// they were. At a larger scale it covers its block of canvas pixels.
void CDrawContext::drawPoint(CPoint p, CColor color) {
    std::int64_t x = 0, y = 0, right = 0, bottom = 0;
    const double left = std::floor(p.x + offset_.x), top = std::floor(p.y + offset_.y);
    if (raster::FloorToPixel(left * scale_, x) && raster::FloorToPixel(top * scale_, y) &&
        raster::FloorToPixel((left + 1) * scale_, right) && raster::FloorToPixel((top + 1) * scale_, bottom)) {
        target().blendBlock(x, y, std::max(x, right - 1), std::max(y, bottom - 1), color);
    }
}
