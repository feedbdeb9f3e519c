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

void CZandrelMouse::Queue(const Transition& transition) {
    const bool replaces_move = transition.held_move && transition_count > transitions_taken &&
                               transitions[transition_count - 1].held_move;
    if (replaces_move || transition_count == kQueuedTransitions)
        transitions[transition_count - 1] = transition;
    else
        transitions[transition_count++] = transition;
}

void CZandrelMouse::MouseDown(double x, double y, std::int32_t buttons) {
    mouse_x = x;
    mouse_y = y;
    mouse_buttons = MapButtons(buttons);
    frame_rate = std::fmax(30.0, frame_rate);
    Queue({x, y, mouse_buttons, false});
}

void CZandrelMouse::MouseUp(double x, double y, std::int32_t) {
    mouse_x = x;
    mouse_y = y;
    mouse_buttons = 0.0;
    frame_rate = std::fmax(30.0, frame_rate);
    Queue({x, y, mouse_buttons, false});
}

void CZandrelMouse::MouseMove(double x, double y, std::int32_t) {
    mouse_x = x;
    mouse_y = y;
    frame_rate = std::fmax(30.0, frame_rate);
    if (static_cast<long long>(mouse_buttons) & 3) Queue({x, y, mouse_buttons, true});
}

// The last transition is the mouse as it is now but for moves without a
// button held since, which the pass's own snapshot has: it is no step.
bool CZandrelMouse::TakeQueuedStep() {
    if (transitions_taken + 1 >= transition_count) return false;
    const Transition& step = transitions[transitions_taken++];
    snap_x = step.x;
    snap_y = step.y;
    snap_buttons = step.buttons;
    snap_wheel = 0.0;
    return true;
}

void CZandrelMouse::TakeMouseSnapshot() {
    snap_buttons = mouse_buttons;
    snap_x = mouse_x;
    snap_y = mouse_y;
    transition_count = 0;
    transitions_taken = 0;

    const double whole = std::trunc(unseen_wheel.distance);
    snap_wheel = whole;
    snap_wheel_x = unseen_wheel.x;
    snap_wheel_y = unseen_wheel.y;
    snap_wheel_buttons = unseen_wheel.buttons;
    unseen_wheel.distance -= whole;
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
