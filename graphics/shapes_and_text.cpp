// Filled rectangles and text for effect code, in the drawing colour.
#include "graphics/color_bytes.h"
#include "graphics/graphics_layer.h"
#include "plugin/hostex_drawing.h"

void CZandrelGraphics::FillRect(double left, double top, double right, double bottom) {
    if (drawing_muted) return;
    HostexSetFillColor(wrapper, ColorByte(color_r), ColorByte(color_g), ColorByte(color_b), ColorByte(color_a));
    HostexDrawRect(wrapper, left, top, right, bottom, 1);
}

double CZandrelGraphics::DrawScale() const { return HostexDrawScale(wrapper); }

void CZandrelGraphics::DrawTextInRect(const char* text, double left, double top, double right, double bottom,
                                      int alignment) {
    if (drawing_muted) return;
    HostexSetFontColor(wrapper, ColorByte(color_r), ColorByte(color_g), ColorByte(color_b), ColorByte(color_a));
    HostexDrawStringInRect(wrapper, text, left, top, right, bottom, alignment, 1);
}

double CZandrelGraphics::TextWidth(const char* text) {
    const double width = HostexStringWidth(wrapper, text);
    return width > 0 || (text && *text == '\0') ? width : -1;
}
