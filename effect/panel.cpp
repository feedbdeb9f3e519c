// The front panel: a background, eight knobs and a switch drawn from film
// strips, operated by polling the mouse snapshot once per drawing pass, and
// the readout of the control in hand (panel_readout.cpp). The rig page
// (panel_rig.cpp) is operated the same way over its own background.
#include <algorithm>
#include <cmath>

#include "effect/zandrel_effect.h"
#include "runtime/parameters.h"

namespace {

bool IsZero(double v) { return IsEqual(v, 0.0); }

}  // namespace

void TZandrelEffect::OnGfx() {
    SetFontSlot(kPanelFontSlot, StringSlot(kFirstLiteralSlot + kFontFaceLiteral), kPanelFontSize, 0);
    draw_panel();
    const bool bar_busy = preset_bar_state.list_open || preset_bar_state.naming || !preset_bar_state.status.empty();
    // 30 passes a second while the readout or the bar moves; while the rig
    // page's meters and tuner show, a pass for each of the editor's idle
    // ticks (every 16 ms or slower, as the host idles it).
    if (panel.page == kRigPage)
        frame_rate = kRigFrameRate;
    else
        frame_rate = panel.readout_control >= 0 || bar_busy ? 30 : 1;
}

void TZandrelEffect::draw_frame(double slot, double position, double left, double top, double right, double bottom) {
    double w = 0, h = 0;
    ImageSize(slot, w, h);
    double x = left + (right - left - w) / 2;
    double y = top + (bottom - top - w) / 2;  // frames are square
    double index = w > 0 ? std::trunc((h / w - 1) * position) : 0;
    BlitImageRect(slot, x, y, 0, index * w, w, w);
}

void TZandrelEffect::control_grab(const Control& control, double& drag_flag, double& drag_start,
                                  Shared<double>& value) {
    const bool drags = control.widget == Widget::kKnob;  // a knob's gesture lasts its drag; a toggle is one edit
    if (control.rect.contains(snap_x, snap_y)) {
        if (IsZero(panel.capture_flag) && !IsZero(panel.left_press_edge)) {
            if (!IsZero(panel.double_click_edge)) {
                panel_edit(control, value, control.default_value);  // and grabs nothing
            } else {
                drag_flag = 1;
                panel.capture_flag = 1;
                drag_start = value;
                if (drags) ReportEditBegin(*this, control.slider);
            }
        }
        if (!IsZero(panel.right_press_edge)) panel_edit(control, value, control.default_value);
    }
    if (!IsZero(drag_flag)) {
        panel.capture_flag = panel.left_held;
        drag_flag = panel.left_held;
        if (drags && IsZero(drag_flag)) ReportEditEnd(*this, control.slider);  // released: the drag is over
    }
}

void TZandrelEffect::panel_edit(const Control& control, Shared<double>& value, double new_value) {
    value = new_value;
    update_coefficients();
    ReportEdit(*this, control.slider);
}

bool TZandrelEffect::wheel_turns(const Control& control) const {
    return !IsZero(snap_wheel) && IsZero(panel.capture_flag) && control.rect.contains(snap_wheel_x, snap_wheel_y);
}

void TZandrelEffect::knob_wheel(const Control& control, Shared<double>& value) {
    const bool fine = (static_cast<long long>(snap_wheel_buttons) & 8) != 0;  // shift
    const double step = fine ? Max(control.panel_step / 10, control.host_step) : control.panel_step;
    double n = (std::round(value / step) + snap_wheel) * step;
    n = Max(Min(n, control.maximum), control.minimum);
    if (!IsZero(n - value)) panel_edit(control, value, n);
}

void TZandrelEffect::knob_control(const Control& control, double& drag_flag, double& drag_start,
                                  Shared<double>& value) {
    const double minimum = control.minimum, maximum = control.maximum, step = control.panel_step;
    const double range = maximum - minimum;
    control_grab(control, drag_flag, drag_start, value);
    if (wheel_turns(control)) knob_wheel(control, value);
    const PanelRect& r = control.rect;
    draw_frame(kKnobImage, (value - minimum) / range, r.left, r.top, r.right, r.bottom);
    if (IsZero(drag_flag)) return;

    double sensitivity = IsEqual(snap_buttons, 9) ? 1500 : 250;  // left with shift alone: fine
    double n = drag_start + ((snap_x - panel.press_x) + (panel.press_y - snap_y)) * range / sensitivity;
    n = Max(Min(n, maximum), minimum);
    n = std::trunc((n + step / 2) / step) * step;
    if (IsZero(n - value)) return;
    value = n;
    update_coefficients();
    ReportEditValue(*this, control.slider);
}

// A left press toggles the switch once, in the pass of the press; holding
// the button does nothing further. A wheel turn over it toggles it too.
void TZandrelEffect::switch_control(const Control& control, double& drag_flag, double& drag_start,
                                    Shared<double>& value) {
    control_grab(control, drag_flag, drag_start, value);
    if (wheel_turns(control)) panel_edit(control, value, IsZero(value) ? 1 : 0);
    const PanelRect& r = control.rect;
    draw_frame(kSwitchImage, value, r.left, r.top, r.right, r.bottom);
    if (!IsZero(drag_flag) && !IsZero(panel.left_press_edge)) panel_edit(control, value, IsZero(value) ? 1 : 0);
}

// Off at the top, one box per value; the box under the pointer lighter.
void TZandrelEffect::selector_control(const Control& control, double& drag_flag, double& drag_start,
                                      Shared<double>& value) {
    control_grab(control, drag_flag, drag_start, value);
    if (wheel_turns(control)) knob_wheel(control, value);
    const PanelRect& r = control.rect;
    const int count = static_cast<int>(control.maximum - control.minimum) + 1;
    const double box = (r.bottom - r.top) / count;
    if (!IsZero(drag_flag) && !IsZero(panel.left_press_edge)) {
        const int chosen = std::clamp(static_cast<int>((snap_y - r.top) / box), 0, count - 1);
        if (!IsEqual(value, control.minimum + chosen)) panel_edit(control, value, control.minimum + chosen);
    }
    constexpr double kEdgeRgb[3] = {0.62, 0.52, 0.33}, kBoxRgb[3] = {0.08, 0.06, 0.04};
    constexpr double kLitRgb[3] = {0.45, 0.33, 0.14}, kTextRgb[3] = {0.96, 0.86, 0.62};
    constexpr double kHoverRgb[3] = {0.20, 0.15, 0.09};  // the preset bar's
    for (int k = 0; k < count; ++k) {
        const double top = r.top + k * box, bottom = top + box - 1;  // a pixel apart
        SetColor(kEdgeRgb);
        FillRect(r.left, top, r.right, bottom);
        const bool hovered = r.contains(snap_x, snap_y) && snap_y >= top && snap_y < top + box;
        SetColor(IsEqual(value, control.minimum + k) ? kLitRgb : hovered ? kHoverRgb : kBoxRgb);
        FillRect(r.left + 1, top + 1, r.right - 1, bottom - 1);
        SetColor(kTextRgb);
        const char* name = control.names[static_cast<std::size_t>(k)];
        DrawTextInRect(name ? name : "", r.left, top, r.right, bottom, 1);
    }
}

const int* TZandrelEffect::page_order_begin(int page) {
    return page == kRigPage ? kRigOrder.data() : kPanelOrder.data();
}

const int* TZandrelEffect::page_order_end(int page) {
    return page == kRigPage ? kRigOrder.data() + kRigOrder.size() : kPanelOrder.data() + kPanelOrder.size();
}

void TZandrelEffect::draw_panel() {
    // Press edges from this pass's snapshot.
    auto buttons = static_cast<long long>(std::isfinite(snap_buttons) ? std::trunc(snap_buttons) : 0);
    panel.left_press_edge = (buttons & 1) && IsZero(panel.left_held) ? 1 : 0;
    panel.right_press_edge = (buttons & 2) && IsZero(panel.right_held) ? 1 : 0;
    panel.double_click_edge = !IsZero(panel.left_press_edge) && (buttons & 128) ? 1 : 0;
    panel.left_held = static_cast<double>(buttons & 1);
    panel.right_held = static_cast<double>(buttons & 2);
    if (!IsZero(panel.left_press_edge)) {
        panel.press_x = snap_x;
        panel.press_y = snap_y;
    }

    // The bars and their lists (and the page button) take their presses
    // before the controls; an open list before the other bar.
    if (cabinet_bar_state.list_open) {
        cabinet_bar_input();
        preset_bar_input();
    } else {
        preset_bar_input();
        cabinet_bar_input();
    }
    pen_x = 0;
    pen_y = 0;
    BlitImage(panel.page == kRigPage ? kRigImage : kSkinImage);
    for (const int* at = page_order_begin(panel.page); at != page_order_end(panel.page); ++at) {
        const int index = *at;
        const Control& control = kControls[static_cast<std::size_t>(index)];
        Shared<double>& value = slider_values[static_cast<std::size_t>(control.slider)];
        if (control.widget == Widget::kKnob)
            knob_control(control, panel.drag_flag[index], panel.drag_start[index], value);
        else if (control.widget == Widget::kSwitch)
            switch_control(control, panel.drag_flag[index], panel.drag_start[index], value);
        else if (control.widget == Widget::kSelector)
            selector_control(control, panel.drag_flag[index], panel.drag_start[index], value);
    }
    if (panel.page == kRigPage) draw_rig();
    draw_readout();
    if (panel.page == kRigPage) draw_cabinet_bar();
    draw_preset_bar();
}
