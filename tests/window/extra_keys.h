// Keysyms an X display's keyboard lacks (letters beyond ASCII, say), each
// given a keycode no key uses for as long as the object lives, so that typing
// them can be synthesised. The display must outlive it.
#pragma once

#include <vector>

#include <X11/Xlib.h>

namespace window_testing {

class ExtraKeys {
public:
    ExtraKeys(Display* display, std::vector<KeySym> symbols) : display_(display) {
        int min = 0, max = 0, per = 0;
        XDisplayKeycodes(display, &min, &max);
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &per);
        for (int code = max; code >= min && !symbols.empty(); --code) {
            bool unused = true;
            for (int i = 0; i < per; ++i) unused = unused && map[(code - min) * per + i] == NoSymbol;
            if (!unused) continue;
            KeySym symbol = symbols.back();
            symbols.pop_back();
            XChangeKeyboardMapping(display, code, 1, &symbol, 1);
            codes_.push_back(code);
        }
        XFree(map);
        XSync(display, False);
    }
    ~ExtraKeys() {
        for (int code : codes_) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display_, code, 1, &none, 1);
        }
        XSync(display_, False);
    }
    ExtraKeys(const ExtraKeys&) = delete;
    ExtraKeys& operator=(const ExtraKeys&) = delete;

    // How many of the keysyms found a keycode.
    std::size_t count() const { return codes_.size(); }

private:
    Display* display_;
    std::vector<int> codes_;
};

}  // namespace window_testing
