// The standalone program's editor window under a virtual X display: a
// top-level window of its own holding the panel, and closing it quits.
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <filesystem>
#include <optional>
#include <algorithm>

#include "standalone/jack_fixture.h"
#include "window/extra_keys.h"

// After the test headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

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

// Another client destroys the window, or kills the program's connection to
// the display (as xkill does): either way the program saves and quits, with
// no X error.
TEST_F(StandaloneWindow, SavesAndQuitsWhenTheWindowIsDestroyedOrKilled) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X display (run under xvfb-run)";
    struct Case {
        const char* name;
        void (*end)(Display*, Window);
        const char* said;  // what the program says
    };
    const Case cases[] = {
        {"destroyed", [](Display* d, Window w) { XDestroyWindow(d, w); }, ""},
        {"killed", [](Display* d, Window w) { XKillClient(d, w); },
         "brumhold-standalone: the connection to the display is lost: saving and quitting\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(StatePath());
        Child program = StartProgram({"--no-connect"}, true);
        Window window = 0;
        ASSERT_TRUE(WaitFor([&] { return (window = FindTopLevel(display)) != 0 && ChildCount(display, window) == 1; }))
            << ProgramLog();
        c.end(display, window);
        XSync(display, False);
        EXPECT_EQ(program.Wait(10s), 0) << c.name << ": " << ProgramLog();
        EXPECT_EQ(WithoutXruns(ProgramLog()), c.said) << c.name;
        EXPECT_EQ(ReadBytes(StatePath()).size(), 260u) << c.name;
        ASSERT_TRUE(WaitFor([&] { return FindTopLevel(display) == 0; })) << c.name;
    }
    XCloseDisplay(display);
}

// The window is the editor's host: keys typed in it reach the editor as the
// text they type, so a preset saved from the panel's bar takes the name
// typed, letters beyond ASCII included; a letter the panel's font has not is
// refused, the bar saying why.
TEST_F(StandaloneWindow, APresetIsSavedUnderTheNameTypedInTheWindow) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X display (run under xvfb-run)";
    constexpr KeySym kHan = 0x1006f22;  // U+6F22, a letter the panel's font has not
    std::optional<window_testing::ExtraKeys> extra(std::in_place, display,
                                                   std::vector<KeySym>{XK_udiaeresis, XK_ssharp, kHan});
    ASSERT_EQ(extra->count(), 3u);
    const std::filesystem::path data = dir_ / "data";
    Child program = StartProgram({"--no-connect"}, true, {"XDG_DATA_HOME=" + data.string()});
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = FindTopLevel(display)) != 0 && ChildCount(display, window) == 1; }))
        << ProgramLog();
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, window, &root, &parent, &children, &count);
    ASSERT_EQ(count, 1u);
    const Window editor = children[0];
    XFree(children);
    // Sent events reach only the windows that listen for them by then: the
    // editor for the pointer, the program's window for keys, once mapped.
    auto listening = [&](Window w, long mask) {
        XWindowAttributes a;
        return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable && (a.all_event_masks & mask) == mask;
    };
    ASSERT_TRUE(WaitFor([&] { return listening(editor, ButtonPressMask | ButtonReleaseMask) && listening(window, KeyPressMask); }))
        << ProgramLog();

    auto click = [&](int x, int y) {  // the bar's SAVE button, as the pointer gives it
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent e{};
            e.xbutton.type = type;
            e.xbutton.window = editor;
            e.xbutton.x = x;
            e.xbutton.y = y;
            e.xbutton.button = Button1;
            e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            e.xbutton.same_screen = True;
            XSendEvent(display, editor, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
            XFlush(display);
            std::this_thread::sleep_for(100ms);
        }
    };
    auto key = [&](KeySym symbol, unsigned state = 0) {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.window = window;
        e.xkey.keycode = XKeysymToKeycode(display, symbol);
        e.xkey.state = state;
        e.xkey.same_screen = True;
        XSendEvent(display, window, False, KeyPressMask, &e);
        XFlush(display);
        std::this_thread::sleep_for(20ms);
    };
    // The bar's name field, as the window shows it: keys reach the editor at
    // once, a click at its next drawing pass, so typing waits until the
    // field has turned into the name being typed.
    auto box = [&](int left, int top, unsigned width, unsigned height) {
        XImage* image = XGetImage(display, editor, left, top, width, height, AllPlanes, ZPixmap);
        std::vector<unsigned long> pixels;
        if (!image) return pixels;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    };
    auto nameField = [&] { return box(346, 46, 256, 22); };
    // The message's place right of the copy button and the box that opens
    // under the bar for a longer one.
    auto statusBox = [&] { return box(346, 80, 356, 150); };
    // Drawn first: the field shows the program's name, more than one colour.
    std::vector<unsigned long> before;
    ASSERT_TRUE(WaitFor([&] {
        before = nameField();
        return !before.empty() && std::count(before.begin(), before.end(), before.front()) < static_cast<long>(before.size());
    })) << ProgramLog();
    click(672, 57);
    ASSERT_TRUE(WaitFor([&] { return nameField() != before; })) << ProgramLog();
    for (int i = 0; i < 6; ++i) key(XK_BackSpace);  // the default name, "User 1"
    key(XK_g, ShiftMask);
    for (KeySym k : {XK_r, XK_udiaeresis, XK_ssharp}) key(k);
    const auto quiet = statusBox();
    key(kHan);
    EXPECT_TRUE(WaitFor([&] { return statusBox() != quiet; })) << "the bar says why the letter is refused";
    key(XK_e);
    key(XK_space);
    key(XK_t, ShiftMask);
    for (KeySym k : {XK_o, XK_n, XK_e}) key(k);
    key(XK_Return);
    const auto file = data / "brumhold" / "presets" / "Gr\u00fc\u00dfe Tone.fxp";
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(file); })) << ProgramLog();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0) << ProgramLog();
    // The preset holds the settings the program saved on the way out.
    const auto preset = ReadBytes(file), state = ReadBytes(StatePath());
    ASSERT_EQ(state.size(), 260u);
    ASSERT_GT(preset.size(), state.size() + 60);
    EXPECT_TRUE(std::equal(state.begin(), state.end(), preset.begin() + 60));  // after the program file's header
    const std::string name(reinterpret_cast<const char*>(preset.data()) + 28);  // the program file's name field
    EXPECT_EQ(name, "Gr\u00fc\u00dfe Tone");
    extra.reset();
    XCloseDisplay(display);
}

// The preset's name and its changed mark come back with the settings: a run
// started from Lead with a knob turned shows "Lead *" again the next time,
// and the saved state stays the effect's plain chunk.
TEST_F(StandaloneWindow, ThePresetsNameAndItsMarkSurviveARestart) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X display (run under xvfb-run)";
    const std::filesystem::path data = dir_ / "data";
    // The program's editor once it shows a drawn name field; its pixels.
    auto open = [&](const std::vector<std::string>& args, Window& editor) {
        Child program = StartProgram(args, true, {"XDG_DATA_HOME=" + data.string()});
        Window window = 0;
        EXPECT_TRUE(WaitFor([&] { return (window = FindTopLevel(display)) != 0 && ChildCount(display, window) == 1; }))
            << ProgramLog();
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, window, &root, &parent, &children, &count);
        editor = count == 1 ? children[0] : 0;
        if (children) XFree(children);
        return program;
    };
    // Between two programs a window found may not show yet, or be going:
    // what cannot be read is read again, never a failed request ending the
    // test (Xlib's own handler exits on one).
    const auto previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    auto nameField = [&](Window editor) {
        std::vector<unsigned long> pixels;
        XWindowAttributes attributes{};
        if (!editor || !XGetWindowAttributes(display, editor, &attributes) || attributes.map_state != IsViewable)
            return pixels;
        XImage* image = XGetImage(display, editor, 346, 46, 256, 22, AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    };
    auto drawn = [](const std::vector<unsigned long>& p) {
        return !p.empty() && std::count(p.begin(), p.end(), p.front()) < static_cast<long>(p.size());
    };

    Window editor = 0;
    Child first = open({"--no-connect", "--preset", "Lead"}, editor);
    ASSERT_NE(editor, 0u);
    std::vector<unsigned long> lead;
    ASSERT_TRUE(WaitFor([&] { return drawn(lead = nameField(editor)); })) << ProgramLog();
    ASSERT_TRUE(WaitFor([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(display, editor, &a) && (a.all_event_masks & ButtonPressMask);
    }));
    for (int type : {ButtonPress, ButtonRelease}) {  // one wheel notch on OUTPUT
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.window = editor;
        e.xbutton.x = 584;
        e.xbutton.y = 220;
        e.xbutton.button = Button4;
        e.xbutton.same_screen = True;
        XSendEvent(display, editor, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XFlush(display);
    std::vector<unsigned long> changed;
    ASSERT_TRUE(WaitFor([&] { return drawn(changed = nameField(editor)) && changed != lead; })) << ProgramLog();
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(10s), 0) << ProgramLog();
    EXPECT_EQ(ReadBytes(StatePath()).size(), 260u);

    Child again = open({"--no-connect"}, editor);
    ASSERT_NE(editor, 0u);
    std::vector<unsigned long> shown;
    EXPECT_TRUE(WaitFor([&] { return (shown = nameField(editor)) == changed; }, 5s))
        << (shown == lead ? "the mark is lost" : "the name is lost") << "\n" << ProgramLog();
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Wait(10s), 0) << ProgramLog();
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);
}

// The display's server ends under the program (a display of the test's own).
TEST_F(StandaloneWindow, SavesAndQuitsWhenTheDisplayEnds) {
    const auto xlog = dir_ / "xvfb.log";
    Child server({"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {},
                 xlog.string());
    std::string number;
    // The server writes its display number, on a line of its own, once it
    // takes connections.
    bool up = WaitFor([&] {
        auto bytes = ReadBytes(xlog);
        std::string text(bytes.begin(), bytes.end()), line;
        for (char ch : text) {
            if (ch != '\n') {
                line += ch;
                continue;
            }
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) number = line;
            line.clear();
        }
        return !number.empty();
    });
    if (!up) GTEST_SKIP() << "no Xvfb of the test's own";
    Display* display = XOpenDisplay((":" + number).c_str());
    ASSERT_TRUE(display);
    Child program = StartProgram({"--no-connect"}, true, {"DISPLAY=:" + number});
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = FindTopLevel(display)) != 0 && ChildCount(display, window) == 1; }))
        << ProgramLog();
    XCloseDisplay(display);  // before the server goes
    server.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0) << ProgramLog();
    EXPECT_EQ(WithoutXruns(ProgramLog()),
              "brumhold-standalone: the connection to the display is lost: saving and quitting\n");
    EXPECT_EQ(ReadBytes(StatePath()).size(), 260u);
    EXPECT_GE(server.Wait(10s), 0);
}

}  // namespace
}  // namespace standalone_test
