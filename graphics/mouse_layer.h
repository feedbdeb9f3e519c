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
    // [ui thread] The wheel turned by distance notches (up positive) with the
    // pointer at (x, y). The turns add up until the next snapshot.
    void MouseWheel(double x, double y, double distance, std::int32_t buttons);
    // [ui thread] The pointer left the view (no button held): it is no
    // longer over any point of it, so its position becomes (-1, -1).
    void MouseExited();

    // The editor view's buttons word mapped to mouse_buttons bits.
    static double MapButtons(std::int32_t buttons);

    // [ui thread] The wall clock of redraw pacing and of anything the panel
    // times, in milliseconds: the system's, or the one a test set in
    // clock_ms.
    std::uint32_t TicksMs() const;

    // [ui thread, start of a drawing pass] The mouse as the panel steps
    // through it in this pass. Presses, releases and the last position while
    // a button is held are queued as they arrive; TakeQueuedStep hands out
    // each of them but the last in turn (into snap_x, snap_y, snap_buttons,
    // with no wheel turns), false once none is left, and the panel takes an
    // interaction step for each. TakeMouseSnapshot then gives the pass its
    // own snapshot: the mouse as it is now, and the whole wheel notches
    // turned since the last snapshot in snap_wheel (a fraction of a notch
    // waits for the rest). So every press and release counts, and a drag
    // ends where it was let go, however seldom passes come.
    bool TakeQueuedStep();
    void TakeMouseSnapshot();

    double mouse_x = 0.0;
    double mouse_y = 0.0;
    // 1 left, 2 right, 4 control, 8 shift, 16 alt, 64 middle, 128 the press
    // was the second of a double click.
    double mouse_buttons = 0.0;
    double frame_rate = 0.0;     // passes per second
    std::uint32_t last_redraw_ticks = 0;
    std::uint32_t (*clock_ms)() = nullptr;  // null: the system's clock

protected:
    // The transitions since the last snapshot, oldest first. When the queue
    // is full a new transition takes the last one's place, so the latest
    // state is never lost.
    struct Transition {
        double x = 0.0, y = 0.0, buttons = 0.0;
        bool held_move = false;  // a position while held, replaced by the next
    };
    static constexpr int kQueuedTransitions = 64;
    Transition transitions[kQueuedTransitions];
    int transition_count = 0;
    int transitions_taken = 0;
    void Queue(const Transition& transition);
    // The wheel turns since the last snapshot, and where the last one was.
    struct UnseenWheel {
        double distance = 0.0;
        double x = 0.0, y = 0.0, buttons = 0.0;
    };
    UnseenWheel unseen_wheel;

    CZandrelMouse() = default;
    ~CZandrelMouse() = default;
};
