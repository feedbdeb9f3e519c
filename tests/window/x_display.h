// The X display the window tests share. One connection serves a whole test
// program: a virtual X server resets when its last client leaves, and
// refuses connections while it does, so it is opened once, with retries.
#pragma once

#include <chrono>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>

namespace window_testing {

// The shared connection, or null when there is no display to reach.
inline Display* SharedDisplay() {
    static Display* display = [] {
        const char* name = std::getenv("DISPLAY");
        Display* opened = nullptr;
        for (int attempt = 0; name && *name && attempt < 100 && !opened; ++attempt) {
            opened = XOpenDisplay(nullptr);
            if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return opened;
    }();
    return display;
}

// A top-level window, 800 x 400 unless told, mapped, to stand for a host's
// window.
inline Window MapHostWindow(Display* display, unsigned width = 800, unsigned height = 400) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    return window;
}

}  // namespace window_testing

// Under a display (as the test command runs these) a lost connection is a
// failure; only a machine without one skips.
#define REQUIRE_X_DISPLAY(display)                                                        \
    do {                                                                                  \
        if (!(display) && std::getenv("DISPLAY")) FAIL() << "cannot connect to the X display"; \
        if (!(display)) GTEST_SKIP() << "no X display";                                   \
    } while (false)
