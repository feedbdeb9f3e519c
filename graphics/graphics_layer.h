// Runtime layer of drawing state: the drawing variables effect code reads and
// writes, and the pen. Used on the user-interface thread only.
#pragma once

#include "graphics/fonts_layer.h"

class CZandrelGraphics : public CZandrelFonts {
public:
    // Zeroes the drawing variables that belong to the effect's variable block.
    void ClearDrawingVariables() noexcept {
        color_r = color_g = color_b = color_a = 0.0;
        surface_width = surface_height = clear_color = 0.0;
        snap_buttons = snap_x = snap_y = 0.0;
    }

    double color_r = 0.0, color_g = 0.0, color_b = 0.0, color_a = 0.0;
    double surface_width = 0.0, surface_height = 0.0;
    double clear_color = 0.0;  // packed red + 256 green + 65536 blue; 0 = no fill
    double snap_buttons = 0.0, snap_x = 0.0, snap_y = 0.0;
    double pen_x = 0.0, pen_y = 0.0;

protected:
    CZandrelGraphics() = default;
    ~CZandrelGraphics() = default;
};
