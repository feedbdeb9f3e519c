// Drawing services for colours, modes and shapes.
#include "plugin/hostex_drawing.h"

#include "platform/gui/draw_context.h"
#include "plugin/chostex.h"

namespace {

CColor Bytes(int red, int green, int blue, int alpha) {
    return CColor{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue),
                  static_cast<std::uint8_t>(alpha)};
}

CDrawStyle StyleOf(VstInt32 style) {
    return style == 1 ? kDrawFilled : style == 2 ? kDrawFilledAndStroked : kDrawStroked;
}

}  // namespace

double HostexDrawScale(CHostex* wrapper) {
    CDrawContext* context = ContextOf(wrapper);
    return context ? context->getScale() : 1.0;
}

VstInt32 HostexSetDrawMode(CHostex* wrapper, VstInt32 mode) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    context->setAntialias(mode == 3);
    return 1;
}

VstInt32 HostexSetFillColor(CHostex* wrapper, int red, int green, int blue, int alpha) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    context->setFillColor(Bytes(red, green, blue, alpha));
    return 1;
}

VstInt32 HostexSetFrameColor(CHostex* wrapper, int red, int green, int blue, int alpha) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    context->setFrameColor(Bytes(red, green, blue, alpha));
    return 1;
}

VstInt32 HostexSetFontColor(CHostex* wrapper, int red, int green, int blue, int alpha) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    context->setFontColor(Bytes(red, green, blue, alpha));
    return 1;
}

VstInt32 HostexMoveTo(CHostex* wrapper, double x, double y) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    context->moveTo(CPoint{x, y});
    return 1;
}

VstInt32 HostexLineTo(CHostex* wrapper, double x, double y) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    context->lineTo(CPoint{x, y});
    return 1;
}

VstInt32 HostexDrawRect(CHostex* wrapper, double left, double top, double right, double bottom, VstInt32 style) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    context->drawRect(CRect{left, top, right, bottom}, StyleOf(style));
    return 1;
}

VstInt32 HostexDrawEllipse(CHostex* wrapper, double left, double top, double right, double bottom, VstInt32 style) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    context->drawEllipse(CRect{left, top, right, bottom}, StyleOf(style));
    return 1;
}

VstInt32 HostexDrawArc(CHostex* wrapper, double left, double top, double right, double bottom, double startAngle,
                       double endAngle, VstInt32 style) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    context->drawArc(CRect{left, top, right, bottom}, startAngle, endAngle, StyleOf(style));
    return 1;
}

VstInt32 HostexDrawPoint(CHostex* wrapper, double x, double y, int red, int green, int blue, int alpha) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    context->drawPoint(CPoint{x, y}, Bytes(red, green, blue, alpha));
    return 1;
}

VstInt32 HostexGetPoint(CHostex* wrapper, double, double, VstInt32* red, VstInt32* green, VstInt32* blue,
                        VstInt32* alpha) {
    if (!ContextOf(wrapper)) return 0;
    if (red) *red = 0;
    if (green) *green = 0;
    if (blue) *blue = 0;
    if (alpha) *alpha = 255;
    return 1;
}
