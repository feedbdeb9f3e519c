// What drives an open view from the host's user-interface loop, one file
// per system: on Linux a timer and the window's event descriptor registered
// with the host's run loop (found through the view's frame); on Windows a
// timer of the view's window, delivered by the host's message loop. No
// thread of our own either way.
#pragma once

#include <memory>

#include "platform/vst3/view.h"

class PlugView;

class ViewPump {
public:
    virtual ~ViewPump() = default;  // stops the calls
};

// [ui thread] Calls view.idle() from now on (every EditorTimer::kPeriodMs, and on
// Linux whenever the window's events arrive), until the pump is destroyed;
// null when the host gives no way.
std::unique_ptr<ViewPump> StartViewPump(PlugView& view, vst3::IPlugFrame* frame, void* window, int eventDescriptor);
