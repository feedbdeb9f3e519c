// Points, rectangles, colours and the mouse buttons word of the editor toolkit.
#pragma once

#include <cstdint>

struct CPoint {
    double x = 0;
    double y = 0;
};

struct CRect {
    double left = 0, top = 0, right = 0, bottom = 0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    // The same area with left <= right and top <= bottom.
    CRect normalized() const {
        CRect r = *this;
        if (r.left > r.right) {
            double t = r.left;
            r.left = r.right;
            r.right = t;
        }
        if (r.top > r.bottom) {
            double t = r.top;
            r.top = r.bottom;
            r.bottom = t;
        }
        return r;
    }
    bool contains(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

struct CColor {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

// The buttons word that reaches a view with every mouse event.
enum CButtonState : std::int32_t {
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kButton4 = 1 << 8,
    kButton5 = 1 << 9,
    kDoubleClick = 1 << 10,
};

enum CMouseEventResult : std::int32_t {
    kMouseEventNotHandled = 0,
    kMouseEventHandled = 1,
};

// Draw styles of shapes.
enum CDrawStyle : std::int32_t {
    kDrawStroked = 0,
    kDrawFilled = 1,
    kDrawFilledAndStroked = 2,
};

enum CHoriTxtAlign : std::int32_t {
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

// Font style bits; one face style takes effect, underline before italic before bold.
enum CTxtFace : std::int32_t {
    kNormalFace = 0,
    kBoldFace = 1,
    kItalicFace = 2,
    kUnderlineFace = 4,
};
