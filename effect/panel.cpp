// The front panel: a background, eight knobs and a switch drawn from film
// strips, operated by polling the mouse snapshot once per drawing pass.
#include <cmath>

#include "effect/zandrel_effect.h"
#include "runtime/parameters.h"

namespace {

constexpr double kFontSlot = 0;
constexpr std::int32_t kFaceString = 10000;
constexpr double kFontSize = 11.05;
constexpr double kSkin = 0, kKnobStrip = 1, kSwitchStrip = 2;

struct Knob {
    int slider;
    double default_value, minimum, maximum, step;
    double left;
};

// Panel order; every knob rectangle is 64 wide, from y 184 to 264.
constexpr Knob kKnobs[PanelState::kKnobs] = {
    {1, 50, 0, 100, 1, 104},        // HP CUT
    {2, 0, -16, 16, 0.5, 168},      // HP RES
    {3, 1, 0.1, 1, 0.01, 232},      // GAIN
    {4, 9, 5, 10, 1, 296},          // STAGES
    {11, 0.5, 0, 1, 0.01, 360},     // BASS
    {13, 0.5, 0, 1, 0.01, 424},     // MIDDLE
    {15, 0.5, 0, 1, 0.01, 488},     // TREBLE
    {16, 0, -24, 24, 0.5, 552},     // OUTPUT
};
constexpr double kKnobTop = 184, kKnobBottom = 264, kKnobWidth = 64;
constexpr double kSwitchLeft = 616, kSwitchTop = 184, kSwitchRight = 668, kSwitchBottom = 252;
constexpr int kStereoSlider = 5;

bool IsZero(double v) { return IsEqual(v, 0.0); }

}  // namespace

void TZandrelEffect::OnGfx() {
    SetFontSlot(kFontSlot, StringSlot(kFaceString), kFontSize, 0);
    draw_panel();
    frame_rate = 1;
}

void TZandrelEffect::draw_frame(double slot, double position, double left, double top, double right, double bottom) {
    double w = 0, h = 0;
    ImageSize(slot, w, h);
    double x = left + (right - left - w) / 2;
    double y = top + (bottom - top - w) / 2;  // frames are square
    double index = w > 0 ? std::trunc((h / w - 1) * position) : 0;
    BlitImageRect(slot, x, y, 0, index * w, w, w);
}

void TZandrelEffect::knob_control(int slider, double default_value, double minimum, double maximum, double step,
                                  double left, double top, double right, double bottom, double& drag_flag,
                                  double& drag_start, Shared<double>& value) {
    const double range = maximum - minimum;
    bool inside = left <= snap_x && snap_x < right && top <= snap_y && snap_y < bottom;
    if (inside) {
        if (IsZero(panel.capture_flag) && !IsZero(panel.left_press_edge)) {
            drag_flag = 1;
            panel.capture_flag = 1;
            drag_start = value;
            ReportEditBegin(*this, slider);
        }
        if (!IsZero(panel.right_press_edge)) {
            value = default_value;
            update_coefficients();
            ReportEdit(*this, slider);
        }
    }
    if (!IsZero(drag_flag)) {
        panel.capture_flag = panel.left_held;
        drag_flag = panel.left_held;
        if (IsZero(drag_flag)) ReportEditEnd(*this, slider);  // released: the gesture is over
    }
    draw_frame(kKnobStrip, (value - minimum) / range, left, top, right, bottom);
    if (IsZero(drag_flag)) return;

    double sensitivity = IsEqual(snap_buttons, 9) ? 1500 : 250;  // left with shift alone: fine
    double n = drag_start + ((snap_x - panel.press_x) + (panel.press_y - snap_y)) * range / sensitivity;
    n = Max(Min(n, maximum), minimum);
    n = std::trunc((n + step / 2) / step) * step;
    if (IsZero(n - value)) return;
    value = n;
    update_coefficients();
    ReportEditValue(*this, slider);
}

void TZandrelEffect::draw_panel() {
    pen_x = 0;
    pen_y = 0;
    BlitImage(kSkin);

    // Press edges from this pass's snapshot.
    auto buttons = static_cast<long long>(std::isfinite(snap_buttons) ? std::trunc(snap_buttons) : 0);
    panel.left_press_edge = (buttons & 1) && IsZero(panel.left_held) ? 1 : 0;
    panel.right_press_edge = (buttons & 2) && IsZero(panel.right_held) ? 1 : 0;
    panel.left_held = static_cast<double>(buttons & 1);
    panel.right_held = static_cast<double>(buttons & 2);
    if (!IsZero(panel.left_press_edge)) {
        panel.press_x = snap_x;
        panel.press_y = snap_y;
    }

    for (int k = 0; k < PanelState::kKnobs; ++k) {
        const Knob& knob = kKnobs[k];
        knob_control(knob.slider, knob.default_value, knob.minimum, knob.maximum, knob.step, knob.left, kKnobTop,
                     knob.left + kKnobWidth, kKnobBottom, panel.knob_drag_flag[k], panel.knob_drag_start[k],
                     slider_values[static_cast<std::size_t>(knob.slider)]);
    }

    // The stereo switch: a left press toggles it once, a right-click restores 1.
    Shared<double>& stereo = slider_values[kStereoSlider];
    bool inside = kSwitchLeft <= snap_x && snap_x < kSwitchRight && kSwitchTop <= snap_y && snap_y < kSwitchBottom;
    if (inside) {
        if (IsZero(panel.capture_flag) && !IsZero(panel.left_press_edge)) {
            panel.switch_drag_flag = 1;
            panel.capture_flag = 1;
        }
        if (!IsZero(panel.right_press_edge)) {
            stereo = 1;
            update_coefficients();
            ReportEdit(*this, kStereoSlider);
        }
    }
    if (!IsZero(panel.switch_drag_flag)) {
        panel.capture_flag = panel.left_held;
        panel.switch_drag_flag = panel.left_held;
    }
    draw_frame(kSwitchStrip, stereo, kSwitchLeft, kSwitchTop, kSwitchRight, kSwitchBottom);
    if (!IsZero(panel.switch_drag_flag) && !IsZero(panel.left_press_edge)) {
        stereo = IsZero(stereo) ? 1 : 0;
        update_coefficients();
        ReportEdit(*this, kStereoSlider);
    }
}
