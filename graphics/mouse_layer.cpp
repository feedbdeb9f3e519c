#include "graphics/mouse_layer.h"

#include <cmath>

#include "platform/os/os.h"
#include "plugin/hostex_services.h"

void CZandrelMouse::RedrawCheck() {
    if (!(frame_rate > 0.0)) return;
    auto elapsed = static_cast<std::int32_t>(os::ClockTicksMs() - last_redraw_ticks);
    if (static_cast<double>(elapsed) > 1000.0 / frame_rate) {
        HostexRedraw(wrapper);
        last_redraw_ticks = os::ClockTicksMs();
    }
}

namespace {

// View buttons word bits.
constexpr std::int32_t kViewLeft = 0x2, kViewMiddle = 0x4, kViewRight = 0x8;
constexpr std::int32_t kViewShift = 0x10, kViewControl = 0x20, kViewAlt = 0x40;

}  // namespace

double CZandrelMouse::MapButtons(std::int32_t buttons) {
    int bits = 0;
    if (buttons & kViewLeft) bits |= 1;
    if (buttons & kViewRight) bits |= 2;
    if (buttons & kViewControl) bits |= 4;
    if (buttons & kViewShift) bits |= 8;
    if (buttons & kViewAlt) bits |= 16;
    if (buttons & kViewMiddle) bits |= 64;
    return static_cast<double>(bits);
}

void CZandrelMouse::MouseDown(double x, double y, std::int32_t buttons) {
    mouse_x = x;
    mouse_y = y;
    mouse_buttons = MapButtons(buttons);
    frame_rate = std::fmax(30.0, frame_rate);
}

void CZandrelMouse::MouseUp(double x, double y, std::int32_t) {
    mouse_x = x;
    mouse_y = y;
    mouse_buttons = 0.0;
    frame_rate = std::fmax(30.0, frame_rate);
}

void CZandrelMouse::MouseMove(double x, double y, std::int32_t) {
    mouse_x = x;
    mouse_y = y;
    frame_rate = std::fmax(30.0, frame_rate);
}
