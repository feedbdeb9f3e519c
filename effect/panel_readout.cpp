// The readout: the name and value of the control in hand, in a dark box on
// the faceplate, as the player reads them.
#include <cstdio>
#include <cstring>

#include "effect/zandrel_effect.h"
#include "runtime/parameters.h"

namespace {

// In the empty strip of the faceplate between the knobs (which end at
// y 264) and its lower edge (y 290), under the middle of the knob row: it
// covers no knob, no switch, no label, no screw and no lettering.
constexpr PanelRect kReadoutBox = {260, 267, 460, 285};
constexpr double kBoxRgb[3] = {0.08, 0.06, 0.04};    // near black
constexpr double kTextRgb[3] = {0.96, 0.86, 0.62};   // warm cream, as the lamp
constexpr std::uint32_t kHoldMs = 1000;  // after the hand leaves, before the fade
constexpr std::uint32_t kFadeMs = 250;
constexpr std::size_t kHostTextBytes = 24;  // what a host's parameter text holds

}  // namespace

std::string TZandrelEffect::readout_text(int control) {
    const Control& c = kControls[static_cast<std::size_t>(control)];
    char value[kHostTextBytes] = "", label[kHostTextBytes] = "";
    ParameterDisplay(*this, control, value, sizeof value);  // host parameter i is kControls[i]
    ParameterLabel(*this, control, label, sizeof label);
    std::string text = std::string(c.short_name) + " " + value;
    const bool off = c.off_text && std::strcmp(value, c.off_text) == 0;  // "GATE Off", no unit
    if (label[0] != '\0' && !off) text += std::string(" ") + label;
    if (c.slider == kCutoffSlider) {
        char hertz[32];
        std::snprintf(hertz, sizeof hertz, " (%.0f Hz)", HighPassCornerHz(slider_values[kCutoffSlider]));
        text += hertz;
    }
    return text;
}

int TZandrelEffect::readout_subject() const {
    const int *begin = page_order_begin(panel.page), *end = page_order_end(panel.page);
    for (const int* at = begin; at != end; ++at)
        if (!IsEqual(panel.drag_flag[*at], 0.0)) return *at;
    if (preset_list_covers(snap_x, snap_y) || cabinet_list_covers(snap_x, snap_y)) return -1;  // not the control under it
    for (const int* at = begin; at != end; ++at)
        if (kControls[static_cast<std::size_t>(*at)].rect.contains(snap_x, snap_y)) return *at;
    return -1;
}

void TZandrelEffect::draw_readout() {
    const std::uint32_t now = TicksMs();
    if (int subject = readout_subject(); subject >= 0) {
        panel.readout_control = subject;
        panel.readout_seen_ms = now;
    }
    if (panel.readout_control < 0) return;
    if (cabinet_bar_state.list_open) return;  // the list and its reason reach down to the readout's place
    const std::uint32_t since = now - panel.readout_seen_ms;
    if (since >= kHoldMs + kFadeMs) {
        panel.readout_control = -1;  // gone: the panel is as it was
        return;
    }
    const double alpha = since <= kHoldMs ? 1.0 : 1.0 - static_cast<double>(since - kHoldMs) / kFadeMs;
    const PanelRect& r = kReadoutBox;
    color_r = kBoxRgb[0];
    color_g = kBoxRgb[1];
    color_b = kBoxRgb[2];
    color_a = alpha;
    FillRect(r.left, r.top, r.right, r.bottom);
    color_r = kTextRgb[0];
    color_g = kTextRgb[1];
    color_b = kTextRgb[2];
    DrawTextInRect(readout_text(panel.readout_control).c_str(), r.left, r.top, r.right, r.bottom, 1);
}
