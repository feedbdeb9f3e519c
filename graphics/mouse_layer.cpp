#include "graphics/mouse_layer.h"

#include <cmath>

#include "platform/os/os.h"
#include "plugin/hostex_services.h"

std::uint32_t CZandrelMouse::TicksMs() const { return clock_ms ? clock_ms() : os::ClockTicksMs(); }

void CZandrelMouse::RedrawCheck() {
    if (!(frame_rate > 0.0)) return;
    auto elapsed = static_cast<std::int32_t>(TicksMs() - last_redraw_ticks);
    if (static_cast<double>(elapsed) > 1000.0 / frame_rate) {
        HostexRedraw(wrapper);
        last_redraw_ticks = TicksMs();
    }
}

namespace {

// View buttons word bits.
constexpr std::int32_t kViewLeft = 0x2, kViewMiddle = 0x4, kViewRight = 0x8;
constexpr std::int32_t kViewShift = 0x10, kViewControl = 0x20, kViewAlt = 0x40;
constexpr std::int32_t kViewDoubleClick = 0x400;
constexpr int kDoubleClickBit = 128;

}  // namespace

double CZandrelMouse::MapButtons(std::int32_t buttons) {
    int bits = 0;
    if (buttons & kViewLeft) bits |= 1;
    if (buttons & kViewRight) bits |= 2;
    if (buttons & kViewControl) bits |= 4;
    if (buttons & kViewShift) bits |= 8;
    if (buttons & kViewAlt) bits |= 16;
    if (buttons & kViewMiddle) bits |= 64;
    if (buttons & kViewDoubleClick) bits |= kDoubleClickBit;
    return static_cast<double>(bits);
}

void CZandrelMouse::MouseDown(double x, double y, std::int32_t buttons) {
    mouse_x = x;
    mouse_y = y;
    mouse_buttons = MapButtons(buttons);
    frame_rate = std::fmax(30.0, frame_rate);
    if (!unseen_press.pending) {
        unseen_press = {true, x, y, mouse_buttons};
    } else if (buttons & kViewDoubleClick) {
        // Both clicks of a double click before one pass: the pass sees the
        // first press, marked as a double click's.
        unseen_press.buttons = static_cast<double>(static_cast<int>(unseen_press.buttons) | kDoubleClickBit);
    }
}

void CZandrelMouse::TakeMouseSnapshot() {
    // Left and right are the buttons whose presses the panel acts on.
    auto held = [](double buttons) { return static_cast<long long>(buttons) & 3; };
    const bool released = unseen_press.pending && (held(unseen_press.buttons) & ~held(mouse_buttons)) != 0;
    if (released) {
        snap_buttons = unseen_press.buttons;
        snap_x = unseen_press.x;
        snap_y = unseen_press.y;
    } else {
        snap_buttons = mouse_buttons;
        snap_x = mouse_x;
        snap_y = mouse_y;
    }
    unseen_press.pending = false;

    const double whole = std::trunc(unseen_wheel.distance);
    snap_wheel = whole;
    snap_wheel_x = unseen_wheel.x;
    snap_wheel_y = unseen_wheel.y;
    snap_wheel_buttons = unseen_wheel.buttons;
    unseen_wheel.distance -= whole;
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

void CZandrelMouse::MouseWheel(double x, double y, double distance, std::int32_t buttons) {
    if (!std::isfinite(distance)) return;
    mouse_x = x;
    mouse_y = y;
    unseen_wheel.distance += distance;
    unseen_wheel.x = x;
    unseen_wheel.y = y;
    unseen_wheel.buttons = MapButtons(buttons);
    frame_rate = std::fmax(30.0, frame_rate);
}

void CZandrelMouse::MouseExited() {
    mouse_x = -1.0;
    mouse_y = -1.0;
    frame_rate = std::fmax(30.0, frame_rate);
}
