// Keys of an X11 window as the editor takes them: the text a key types, as
// code points, from an input context on the window (UTF-8 through
// Xutf8LookupString), or from the key's keysym where no input method opens;
// and the editing keys as virtual keys.
#pragma once

#include <string>

#include <X11/Xlib.h>

namespace x11_keys {

// An input context for one window; empty when no input method opens.
class InputContext {
public:
    InputContext() = default;
    ~InputContext() { close(); }
    InputContext(const InputContext&) = delete;
    InputContext& operator=(const InputContext&) = delete;

    // Opens one on the window: the input method the desktop names, else
    // Xlib's own (which still composes). The events the method needs besides
    // the keys, to be selected on the window.
    long open(Display* display, Window window);
    void close();
    XIC context() const { return context_; }

private:
    XIM method_ = nullptr;
    XIC context_ = nullptr;
};

// What a key press types: the characters (plain ones only, no control
// characters), or an editing key (a VstVirtualKey: back, delete, return,
// enter, escape, space; 0 for none) with no characters but a space's.
struct TypedKey {
    std::u32string text;
    int virtualKey = 0;
};
TypedKey Typed(XIC context, XKeyEvent& key);

}  // namespace x11_keys
