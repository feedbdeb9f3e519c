#include "programs/standalone/editor_window.h"

#include <cstdint>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/gui/backend/x11_keys.h"

namespace standalone {

namespace {

constexpr int kDefaultWidth = 736;
constexpr int kDefaultHeight = 312;

void (*displayLost)() = nullptr;

// X's handler for a broken connection, on any of the process's connections
// (the editor keeps one of its own): it may not return.
int ConnectionBroken(Display*) {
    if (displayLost) displayLost();
    std::_Exit(1);
}

// Another client may destroy the window at any moment, before the program
// has seen it go: a request on it then fails with BadWindow, which is no
// reason to end the program. Other errors go on to the handler before.
Window ownWindow = 0;
XErrorHandler previousHandler = nullptr;

int OnError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && ownWindow != 0 && error->resourceid == ownWindow) return 0;
    return previousHandler ? previousHandler(display, error) : 0;
}

// A key pressed in the window, passed to the editor as a host passes keys
// (effEditKeyDown: the character as a code point, the virtual key, the
// modifiers), one call for each character the key types; the editor takes
// what it uses, such as a preset's name being typed.
void PassKey(EffectHost& effect, XIC context, XKeyEvent& key) {
    const x11_keys::TypedKey typed = x11_keys::Typed(context, key);
    if (typed.virtualKey != 0) {
        effect.Dispatch(effEditKeyDown, typed.text.empty() ? 0 : static_cast<VstInt32>(typed.text[0]),
                        typed.virtualKey, nullptr, 0.0f);
        return;
    }
    for (const char32_t c : typed.text) effect.Dispatch(effEditKeyDown, static_cast<VstInt32>(c), 0, nullptr, 0.0f);
}

}  // namespace

struct EditorWindow::Native {
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    x11_keys::InputContext input;
    bool editorOpen = false;
    bool destroyed = false;  // by another client
};

std::unique_ptr<EditorWindow> EditorWindow::Open(EffectHost& effect, const std::string& title,
                                                 void (*lost)()) {
    displayLost = lost;
    XSetIOErrorHandler(&ConnectionBroken);
    if (!previousHandler) previousHandler = XSetErrorHandler(&OnError);
    auto native = std::make_unique<Native>();
    native->display = XOpenDisplay(nullptr);
    if (!native->display) return nullptr;
    Display* display = native->display;

    int width = kDefaultWidth, height = kDefaultHeight;
    if (std::int32_t w = 0, h = 0; effect.Preamp().EditorSize(w, h) && w > 0 && h > 0) {
        width = w;
        height = h;
    }
    native->window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                         static_cast<unsigned>(height), 0, 0, 0);
    ownWindow = native->window;
    XStoreName(display, native->window, title.c_str());
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, native->window, hints);
        XFree(hints);
    }
    native->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, native->window, &native->deleteWindow, 1);
    const long methodEvents = native->input.open(display, native->window);
    XSelectInput(display, native->window, StructureNotifyMask | KeyPressMask | methodEvents);
    XMapWindow(display, native->window);
    XSync(display, False);

    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(native->window));
    native->editorOpen = effect.Preamp().OpenEditor(parent);
    if (!native->editorOpen) {
        // The editor cannot open in a window another client has destroyed
        // meanwhile: that is a close.
        XEvent event;
        XSync(display, False);
        if (XCheckTypedWindowEvent(display, native->window, DestroyNotify, &event)) {
            native->destroyed = true;
            return std::unique_ptr<EditorWindow>(new EditorWindow(effect, std::move(native)));
        }
        native->input.close();
        XDestroyWindow(display, native->window);
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<EditorWindow>(new EditorWindow(effect, std::move(native)));
}

EditorWindow::EditorWindow(EffectHost& effect, std::unique_ptr<Native> native)
    : effect_(effect), native_(std::move(native)) {}

EditorWindow::~EditorWindow() {
    if (native_->editorOpen) effect_.Preamp().CloseEditor();
    native_->input.close();
    if (!native_->destroyed) XDestroyWindow(native_->display, native_->window);
    XCloseDisplay(native_->display);
    ownWindow = 0;
}

bool EditorWindow::Pump() {
    Display* display = native_->display;
    bool open = !native_->destroyed;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (XFilterEvent(&event, None)) continue;  // the input method's, such as a compose sequence's keys
        if (event.type == ClientMessage && event.xclient.window == native_->window &&
            static_cast<Atom>(event.xclient.data.l[0]) == native_->deleteWindow)
            open = false;
        if (event.type == KeyPress && native_->editorOpen) PassKey(effect_, native_->input.context(), event.xkey);
        if (event.type == DestroyNotify && event.xdestroywindow.window == native_->window) {
            native_->destroyed = true;
            open = false;
        }
    }
    if (native_->editorOpen) effect_.Preamp().IdleEditor();
    XFlush(display);
    return open;
}

}  // namespace standalone
