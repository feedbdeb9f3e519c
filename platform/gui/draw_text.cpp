// Text: the current font's face, measured and drawn glyph by glyph in the
// font colour, blending coverage (antialiased) or keeping the pixels at
// least half covered (not antialiased).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gui/draw_context.h"
#include "platform/gui/font_face.h"
#include "platform/gui/raster_target.h"
#include "platform/gui/utf8.h"

namespace {

void DrawGlyph(const raster::Target& t, const FontFace::Glyph& glyph, std::int64_t left, std::int64_t top,
               CColor color, bool antialias) {
    const std::int64_t rowFirst = std::max<std::int64_t>(0, t.clipTop - top);
    const std::int64_t rowLast = std::min<std::int64_t>(glyph.height, t.clipBottom - top) - 1;
    const std::int64_t columnFirst = std::max<std::int64_t>(0, t.clipLeft - left);
    const std::int64_t columnLast = std::min<std::int64_t>(glyph.width, t.clipRight - left) - 1;
    for (std::int64_t row = rowFirst; row <= rowLast; ++row) {
        const std::uint8_t* coverage = glyph.coverage.data() + row * glyph.width;
        for (std::int64_t column = columnFirst; column <= columnLast; ++column) {
            const std::uint32_t c = coverage[column];
            if (antialias) {
                if (c != 0) t.blendPixel(left + column, top + row, color, c);
            } else if (c >= 128) {
                t.blendPixel(left + column, top + row, color);
            }
        }
    }
}

}  // namespace

void CDrawContext::setFont(const CFontDesc* font, double size, std::int32_t style) {
    if (font == nullptr) {
        face_.reset();
        return;
    }
    fontSize_ = size >= 1 ? size : font->getSize();
    fontStyle_ = style == -1 ? font->getStyle() : style;
    face_ = FontFace::Get(font->getName(), fontStyle_);
}

double CDrawContext::getStringWidth(const char* utf8) {
    if (!face_) return -1;
    if (utf8 == nullptr) return 0;
    return face_->advance(DecodeUtf8(utf8), fontSize_ * scale_) / scale_;
}

void CDrawContext::drawStringAt(const char* utf8, CPoint p, bool antialias) {
    if (!face_ || utf8 == nullptr) return;
    // In canvas pixels: the line box's top, (y + 1 - size), scales with the
    // rest, so y is where the scaled box ends less one canvas pixel.
    const double size = fontSize_ * scale_;
    const double x = (p.x + offset_.x) * scale_;
    const double y = scale_ == 1 ? p.y + offset_.y : (p.y + offset_.y + 1) * scale_ - 1;
    if (!(size > 0) || size > FontFace::kMaxRasterSize) return;
    if (!(std::fabs(x) < raster::kCoordinateLimit) || !(std::fabs(y) < raster::kCoordinateLimit)) return;
    const raster::Target t = target();
    if (t.empty()) return;

    // The line box runs from y + 1 - size down to y; the baseline sits the
    // face's ascent below its top.
    const double boxTop = y + 1 - size;
    const auto baseline = static_cast<std::int64_t>(std::floor(boxTop + face_->ascent(size) + 0.5));
    const std::u32string text = DecodeUtf8(utf8);
    for (const FontFace::PlacedGlyph& placed :
         face_->layout(text, size, x, static_cast<double>(t.clipLeft), static_cast<double>(t.clipRight))) {
        DrawGlyph(t, *placed.glyph, placed.penX + placed.glyph->left, baseline + placed.glyph->top, fontColor_,
                  antialias);
    }
    if (FaceStyleInEffect(fontStyle_) == kUnderlineFace) {
        // One pixel under the baseline, a little lower in larger sizes, never
        // below the box.
        const double descent = size - face_->ascent(size);
        const auto boxBottom = static_cast<std::int64_t>(std::floor(y));
        const std::int64_t row = std::min(baseline + std::max<std::int64_t>(1, std::lround(descent * 0.4)), boxBottom);
        const auto first = static_cast<std::int64_t>(std::floor(x + 0.5));
        const auto last = static_cast<std::int64_t>(std::floor(x + face_->advance(text, size) + 0.5)) - 1;
        t.blendSpan(row, first, last, fontColor_);
    }
}

void CDrawContext::drawString(const char* utf8, const CRect& rect, CHoriTxtAlign align, bool antialias) {
    if (!face_ || utf8 == nullptr) return;
    const CRect r = rect.normalized();
    if (!(r.left <= r.right && r.top <= r.bottom)) return;  // NaN
    const double width = getStringWidth(utf8);
    double x = r.left;
    if (align == kCenterText) {
        x = r.left + (r.right - r.left) / 2 - width / 2;
    } else if (align == kRightText) {
        x = r.right - width;
    }
    const double y = r.bottom - ((r.bottom - r.top) / 2 - fontSize_ / 2 + 1);

    const CRect saved = clip_;
    const CRect current = getClipRect();
    setClipRect(CRect{std::max(current.left, r.left), std::max(current.top, r.top),
                      std::max(std::max(current.left, r.left), std::min(current.right, r.right)),
                      std::max(std::max(current.top, r.top), std::min(current.bottom, r.bottom))});
    drawStringAt(utf8, CPoint{x, y}, antialias);
    clip_ = saved;
}
