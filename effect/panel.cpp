// The front panel: a background, eight knobs and a switch drawn from film
// strips, operated by polling the mouse snapshot once per drawing pass, and
// the readout of the control in hand (panel_readout.cpp).
#include <cmath>

#include "effect/zandrel_effect.h"
#include "runtime/parameters.h"

namespace {

constexpr double kFontSize = 11.05;

bool IsZero(double v) { return IsEqual(v, 0.0); }

}  // namespace

void TZandrelEffect::OnGfx() {
    SetFontSlot(kPanelFontSlot, StringSlot(kFirstLiteralSlot + kFontFaceLiteral), kFontSize, 0);
    draw_panel();
    const bool bar_busy = preset_bar_state.list_open || preset_bar_state.naming || !preset_bar_state.status.empty();
    frame_rate = panel.readout_control >= 0 || bar_busy ? 30 : 1;  // while the readout or the bar moves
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

void TZandrelEffect::draw_panel() {
    pen_x = 0;
    pen_y = 0;
    BlitImage(kSkinImage);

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

    preset_bar_input();  // the bar and its list take their presses before the controls
    for (int index : kPanelOrder) {
        const Control& control = kControls[static_cast<std::size_t>(index)];
        Shared<double>& value = slider_values[static_cast<std::size_t>(control.slider)];
        if (control.widget == Widget::kKnob)
            knob_control(control, panel.drag_flag[index], panel.drag_start[index], value);
        else if (control.widget == Widget::kSwitch)
            switch_control(control, panel.drag_flag[index], panel.drag_start[index], value);
    }
    draw_readout();
    draw_preset_bar();
}
