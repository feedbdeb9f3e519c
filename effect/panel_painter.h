// The boxes, text and arrows the editor's bars and lists are drawn with
// (the preset bar, the cabinet list): the panel's primitives, so they are
// sharp at every scale. Inside a paint only.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "effect/zandrel_effect.h"

namespace panel_paint {

constexpr double kBoxRgb[3] = {0.08, 0.06, 0.04};     // near black, as the readout
constexpr double kHoverRgb[3] = {0.20, 0.15, 0.09};   // a box under the pointer
constexpr double kLitRgb[3] = {0.45, 0.33, 0.14};     // the A or B in use
constexpr double kTextRgb[3] = {0.96, 0.86, 0.62};    // warm cream
constexpr double kDimRgb[3] = {0.55, 0.49, 0.38};     // an entry that cannot be chosen
constexpr double kEdgeRgb[3] = {0.62, 0.52, 0.33};    // champagne, as the faceplate's trim

struct Painter {
    TZandrelEffect& fx;

    void Colour(const double (&rgb)[3], double alpha = 1) { fx.SetColor(rgb, alpha); }
    // A dark box with a one-pixel trim, as the panel's readout.
    void Box(const PanelRect& r, const double (&fill)[3]) {
        Colour(kEdgeRgb);
        fx.FillRect(r.left, r.top, r.right, r.bottom);
        Colour(fill);
        fx.FillRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    }
    void Text(const std::string& text, const PanelRect& r, int alignment, const double (&rgb)[3] = kTextRgb) {
        Colour(rgb);
        const double inset = alignment == 0 ? 6 : 0;
        fx.DrawTextInRect(text.c_str(), r.left + inset, r.top, r.right - inset, r.bottom, alignment);
    }
    // A solid triangle pointing left (-1) or right (+1), centred in r, as
    // one rectangle per row of the canvas, so it is as sharp at every scale
    // as the canvas allows.
    void Arrow(const PanelRect& r, int direction) {
        Colour(kTextRgb);
        constexpr double kHalf = 5;  // half the height, in panel pixels; the depth is the same
        const double scale = std::max(1.0, fx.DrawScale());
        const double cx = std::floor((r.left + r.right) / 2), top = std::floor((r.top + r.bottom) / 2) - kHalf;
        const int rows = static_cast<int>(std::lround(2 * kHalf * scale));
        for (int k = 0; k < rows; ++k) {
            const double depth = kHalf - std::fabs((k + 0.5) / scale - kHalf);
            // A hair inside the row's edges, so rounding to the canvas's
            // pixels neither drops nor doubles a row.
            const double y0 = top + (k + 0.001) / scale, y1 = top + (k + 1.002) / scale;
            if (direction > 0)
                fx.FillRect(cx - kHalf / 2, y0, cx - kHalf / 2 + depth, y1);
            else
                fx.FillRect(cx + kHalf / 2 - depth, y0, cx + kHalf / 2, y1);
        }
    }
};

}  // namespace panel_paint
