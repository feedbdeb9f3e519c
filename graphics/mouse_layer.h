// Runtime layer of mouse state and redraw pacing. Used on the user-interface
// thread only.
#pragma once

#include <cstdint>

#include "graphics/graphics_layer.h"

class CZandrelMouse : public CZandrelGraphics {
public:
    // The redraw check run from the editor's idle tick: asks the wrapper for a
    // repaint once more than 1000 / frame_rate ms have passed since the last.
    void RedrawCheck();

    // [ui thread] Mouse events from the editor view, with the view's buttons
    // word. Each raises frame_rate to at least 30.
    void MouseDown(double x, double y, std::int32_t buttons);
    void MouseUp(double x, double y, std::int32_t buttons);
    void MouseMove(double x, double y, std::int32_t buttons);

    // The editor view's buttons word mapped to mouse_buttons bits.
    static double MapButtons(std::int32_t buttons);

    // [ui thread, start of a drawing pass] The pass's snapshot of the mouse
    // (snap_x, snap_y, snap_buttons). A press whose button was released again
    // before this pass is seen here as the press it was, where it was; the
    // next pass then sees the release. So every click counts, however short.
    void TakeMouseSnapshot();

    double mouse_x = 0.0;
    double mouse_y = 0.0;
    double mouse_buttons = 0.0;  // 1 left, 2 right, 4 control, 8 shift, 16 alt, 64 middle
    double frame_rate = 0.0;     // passes per second
    std::uint32_t last_redraw_ticks = 0;

protected:
    // The first press since the last snapshot, kept for it.
    struct UnseenPress {
        bool pending = false;
        double x = 0.0, y = 0.0, buttons = 0.0;
    };
    UnseenPress unseen_press;

    CZandrelMouse() = default;
    ~CZandrelMouse() = default;
};
