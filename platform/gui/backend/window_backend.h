// One window system behind a narrow interface: a child window inside the
// host's window, its native events turned into calls on a listener, and the
// canvas shown in it. One implementation per window system (x11, win32,
// headless), chosen when the editor opens.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gui/canvas.h"
#include "platform/gui/geometry.h"

// What a backend reports; the frame implements it. Positions are window
// client coordinates (negative or beyond the window during a drag).
class WindowListener {
public:
    virtual ~WindowListener() = default;
    // buttons: the buttons word at the time of the event; for a release, the
    // word after it (the released button's bit clear). Double clicks are
    // presses with kDoubleClick set.
    virtual void platformMouseDown(CPoint where, std::int32_t buttons) = 0;
    virtual void platformMouseUp(CPoint where, std::int32_t buttons) = 0;
    virtual void platformMouseMoved(CPoint where, std::int32_t buttons) = 0;
    virtual void platformMouseExited() = 0;
    virtual void platformWheel(CPoint where, float distance, std::int32_t buttons) = 0;
    // The window system asks for a repaint of the whole window.
    virtual void platformExposed() = 0;
    // While the window takes keys (WindowBackend::takeKeys): a key pressed,
    // as the character it types (a code point) or an editing key
    // (VstVirtualKey: back, delete, return, escape, space with ' ').
    virtual void platformKey(std::int32_t /*character*/, unsigned char /*virtualKey*/) {}
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Creates the child window of width x height inside the parent; false
    // when it cannot.
    virtual bool open(void* parentWindow, int width, int height) = 0;
    virtual void close() = 0;
    // Handles every pending native event without waiting, reporting to the
    // listener on this thread.
    virtual void pumpEvents() = 0;
    // Shows the canvas in the window.
    virtual void present(const Canvas& canvas) = 0;
    // Keeps pointer events coming while a button is held (and stops).
    virtual void captureMouse(bool capture) = 0;
    // Takes the keyboard focus and reports keys (text being typed into the
    // window), or gives the focus back to where it was and leaves the keys
    // to the host. Nothing where the window system has no keys.
    virtual void takeKeys(bool /*take*/) {}
    // The native window handle (0 when closed).
    virtual void* nativeWindow() const = 0;
    // Gives the open window a new size (after a change of scale).
    virtual void resize(int width, int height) = 0;
    // The scale the window system gives for the open window's screen (see
    // display_scale.h); 0 when it says nothing. Asked at every idle, so a
    // window moved to a screen of another density follows it.
    virtual double displayScale() const { return 0; }
    // The file descriptor the window's events arrive on, for a host that
    // watches it and calls the idle work when it is readable; -1 where the
    // window system has none (or no window is open).
    virtual int eventDescriptor() const { return -1; }
};

// The scale the platform's window system gives before any window exists
// (the desktop's setting); 0 when it says nothing.
double PlatformDisplayScale();

using WindowBackendFactory = std::unique_ptr<WindowBackend> (*)(WindowListener& listener);

// The platform's backend (x11 on Linux, win32 on Windows).
std::unique_ptr<WindowBackend> CreatePlatformWindowBackend(WindowListener& listener);
// A backend that draws into memory only, for tests.
std::unique_ptr<WindowBackend> CreateHeadlessWindowBackend(WindowListener& listener);

// The factory the editor uses; the platform's unless a test chose another.
WindowBackendFactory CurrentWindowBackendFactory();
void SetWindowBackendFactory(WindowBackendFactory factory);
