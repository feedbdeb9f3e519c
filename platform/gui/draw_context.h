// Drawing onto a canvas: colours, lines, shapes, images and text, with an
// offset added to every coordinate and a clip rectangle. Every operation
// stays inside the canvas and the clip, and reads only inside its source,
// whatever the coordinates.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/font_desc.h"
#include "platform/gui/geometry.h"

class FontFace;
namespace raster {
struct PixelBox;
struct Target;
}

// Callers draw in their own pixels; at a scale other than 1 the canvas has
// scale times as many pixels on a side, and every coordinate, size, line
// width and font size is multiplied by the scale (after the offset is added)
// on its way to the canvas. At scale 1 the canvas pixels are the callers'.
class CDrawContext {
public:
    // Draws onto canvas; offset is added to all coordinates, then they are
    // multiplied by scale (1 for anything but a finite scale above 0). The
    // clip starts as the whole canvas.
    explicit CDrawContext(Canvas& canvas, CPoint offset = {}, double scale = 1);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void setFillColor(CColor color) { fillColor_ = color; }
    void setFrameColor(CColor color) { frameColor_ = color; }
    void setFontColor(CColor color) { fontColor_ = color; }
    CColor getFillColor() const { return fillColor_; }
    CColor getFrameColor() const { return frameColor_; }
    CColor getFontColor() const { return fontColor_; }

    // Antialiasing of lines and shapes on or off (off at creation).
    void setAntialias(bool on) { antialias_ = on; }
    bool getAntialias() const { return antialias_; }
    // Line width in pixels (1 at creation).
    void setLineWidth(double width) { lineWidth_ = width; }
    double getLineWidth() const { return lineWidth_; }

    // The canvas pixels per caller pixel.
    double getScale() const { return scale_; }

    // Clip rectangle in the callers' coordinates (before the offset and the
    // scale are applied); always kept within the canvas.
    void setClipRect(const CRect& clip);
    CRect getClipRect() const;

    // A line in the frame colour from the line start point to p (end points
    // truncated to whole pixels); p becomes the new start point.
    void moveTo(CPoint p);
    void lineTo(CPoint p);
    // Rectangles: corners in either order; the filled part covers the whole
    // rectangle, the outline is one pixel smaller in width and height.
    void drawRect(const CRect& rect, CDrawStyle style);
    // The ellipse inscribed in rect, width and height truncated to whole
    // pixels and reduced by one.
    void drawEllipse(const CRect& rect, CDrawStyle style);
    // Arc of the inscribed ellipse from startAngle to endAngle in degrees,
    // clockwise (0 degrees at three o'clock); when start exceeds end, 360 is
    // added to end. Filled styles fill between the arc and its chord.
    void drawArc(const CRect& rect, double startAngle, double endAngle, CDrawStyle style);
    // One pixel in the given colour.
    void drawPoint(CPoint p, CColor color);

    // Copies the area of destination's size at sourceOffset of the bitmap to
    // destination's top-left, blending by the pixels' alpha times alpha / 255.
    // The bitmap's density says how many of its pixels make one caller pixel:
    // where it equals the scale the pixels are copied unchanged (positions
    // truncated to whole pixels), otherwise each canvas pixel takes the
    // nearest bitmap pixel.
    void drawBitmap(const CBitmap& bitmap, const CRect& destination, CPoint sourceOffset, std::uint8_t alpha = 255);

    // The font for following text: the description's face at size (a size
    // below 1 keeps the description's) and style (-1 keeps the description's).
    // Sizes and widths are in the callers' pixels.
    void setFont(const CFontDesc* font, double size = 0, std::int32_t style = -1);
    double getFontSize() const { return fontSize_; }
    // Width of UTF-8 text in the current font; -1 when the font cannot be
    // realised (no font set, or its face is not installed).
    double getStringWidth(const char* utf8);
    // Text with its left edge at x and its baseline box bottom one pixel below
    // y (top = y + 1 - font height), in the font colour.
    void drawStringAt(const char* utf8, CPoint p, bool antialias);
    // Text placed in rect by the alignment and clipped to it.
    void drawString(const char* utf8, const CRect& rect, CHoriTxtAlign align, bool antialias);

    Canvas& canvas() { return canvas_; }

private:
    // The canvas and the clip as the rasterisers use them.
    raster::Target target();
    // Copies at a density other than the scale, pixel by nearest pixel.
    void drawBitmapResampled(const CBitmap& bitmap, const raster::PixelBox& box, CPoint sourceOffset,
                             std::uint8_t alpha);

    Canvas& canvas_;
    CPoint offset_;
    double scale_ = 1;
    CRect clip_;  // in canvas pixels (whole numbers), within the canvas
    CColor fillColor_{255, 255, 255, 255};
    CColor frameColor_{0, 0, 0, 255};
    CColor fontColor_{255, 255, 255, 255};
    bool antialias_ = false;
    double lineWidth_ = 1;
    CPoint penPosition_;
    std::shared_ptr<FontFace> face_;  // null when no font or not realisable
    double fontSize_ = 0;
    std::int32_t fontStyle_ = 0;
};
