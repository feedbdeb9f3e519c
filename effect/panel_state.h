// The front panel's interaction variables: mouse edges from the per-pass
// snapshot, and each control's drag state. Editor thread only; the reset
// clears them.
#pragma once

#include <cstdint>

#include "effect/controls.h"

struct PanelState {
    static constexpr int kControlCount = static_cast<int>(kControls.size());

    double capture_flag = 0;  // non-zero while some control holds the left button
    double left_press_edge = 0;
    double right_press_edge = 0;
    double double_click_edge = 0;  // the left press of this pass is a double click's second
    double left_held = 0;   // 1 or 0
    double right_held = 0;  // 2 or 0
    double press_x = 0, press_y = 0;
    // Per control, in kControls order: non-zero while it is dragged, and a
    // knob's value when its drag began.
    double drag_flag[kControlCount] = {};
    double drag_start[kControlCount] = {};
    // The readout: the control it shows (kControls index, -1 for none) and
    // the clock time that control was last hovered or dragged.
    int readout_control = -1;
    std::uint32_t readout_seen_ms = 0;
    // The page shown (kAmpPage or kRigPage): the editor's own, kept while
    // its window is closed and opened again, never saved.
    int page = kAmpPage;

    // The presses of this pass taken (by a bar or its open list): no control
    // sees them.
    void ConsumePresses() { left_press_edge = right_press_edge = double_click_edge = 0; }
};
