// The standalone program's editor window under a virtual X display: a
// top-level window of its own holding the panel, and closing it quits.
#include <csignal>
#include <cstring>
#include <string>

#include "standalone/jack_fixture.h"

// After the test headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace standalone_test {
namespace {

using namespace std::chrono_literals;

// The root's child named "Brumhold", or 0.
Window FindTopLevel(Display* display) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strcmp(name, "Brumhold") == 0) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

unsigned ChildCount(Display* display, Window window) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, window, &root, &parent, &children, &count);
    if (children) XFree(children);
    return count;
}

using StandaloneWindow = JackFixture;

TEST_F(StandaloneWindow, ShowsThePanelInAWindowOfItsOwnAndQuitsWhenClosed) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X display (run under xvfb-run)";
    Child program = StartProgram({"--no-connect"}, true);
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = FindTopLevel(display)) != 0; })) << ProgramLog();
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_EQ(attributes.width, 736);
    EXPECT_EQ(attributes.height, 312);
    EXPECT_TRUE(WaitFor([&] { return ChildCount(display, window) == 1; }));  // the editor

    // What a window manager sends when the user closes the window.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
    EXPECT_EQ(program.Wait(10s), 0) << ProgramLog();
    EXPECT_EQ(ReadBytes(StatePath()).size(), 260u);  // saved on the way out
    XCloseDisplay(display);
}

}  // namespace
}  // namespace standalone_test
