/*
 * Turns X key presses into typed characters or a virtual key. InputContext::open sets up the input
 * method and its context, and Typed then looks each press up through that context, or through the
 * bare keysym when the context is null. Either way the result passes the same editing-key switch
 * and the same filter for control characters.
 */
#include "platform/gui/backend/x11_keys.h"

#include <string>
#include <string_view>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/gui/utf8.h"
#include "platform/vst/aeffectx.h"

namespace x11_keys {

namespace {

// The code point of a keysym that stands for one: Latin-1's keysyms are
// their code points, and keysyms from 0x1000100 up are 0x1000000 more than
// theirs. 0 for others.
char32_t CodePointOf(KeySym symbol) {
    // The gaps leave out the control codes. 0x10020AC gives 0x20AC, and the upper bound gives
    // 0x10FFFF, the last code point.
    if ((symbol >= 0x20 && symbol <= 0x7e) || (symbol >= 0xa0 && symbol <= 0xff)) return static_cast<char32_t>(symbol);
    if (symbol >= 0x1000100 && symbol <= 0x110ffff) return static_cast<char32_t>(symbol - 0x1000000);
    return 0;
}

bool Plain(char32_t c) { return c >= 0x20 && !(c >= 0x7f && c < 0xa0) && c != 0xFFFD; }

}  // namespace

long InputContext::open(Display* display, Window window) {
    close();
    // The modifiers are the process's (a host's too): put back as they were.
    const char* current = XSetLocaleModifiers(nullptr);
    // Copied, since the returned string is Xlib's and the calls below may replace it.
    const std::string before = current ? current : "";
    for (const char* modifiers : {"", "@im=none"}) {
        if (!XSetLocaleModifiers(modifiers)) continue;
        method_ = XOpenIM(display, nullptr, nullptr, nullptr);
        if (method_) break;
    }
    XSetLocaleModifiers(before.c_str());
    if (!method_) return 0;
    context_ = XCreateIC(method_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                         XNFocusWindow, window, nullptr);
    if (!context_) {
        // Drops the method too, so that a method is never held without a context.
        close();
        return 0;
    }
    XSetICFocus(context_);
    long events = 0;
    XGetICValues(context_, XNFilterEvents, &events, nullptr);
    return events;
}

void InputContext::close() {
    // The context belongs to the method, so it goes first.
    if (context_) XDestroyIC(context_);
    context_ = nullptr;
    if (method_) XCloseIM(method_);
    method_ = nullptr;
}

TypedKey Typed(XIC context, XKeyEvent& key) {
    char text[64] = {};
    KeySym symbol = NoSymbol;
    std::u32string typed;
    if (context) {
        Status status = 0;
        const int length = Xutf8LookupString(context, &key, text, sizeof text - 1, &symbol, &status);
        if (status != XLookupKeySym && status != XLookupBoth) symbol = NoSymbol;
        // On XBufferOverflow the length is the size needed, not the bytes written, so the status
        // must vouch for the text before it is read.
        if ((status == XLookupChars || status == XLookupBoth) && length > 0)
            typed = DecodeUtf8(std::string_view(text, static_cast<std::size_t>(length)));
    } else {
        XLookupString(&key, text, sizeof text - 1, &symbol, nullptr);
        if (const char32_t c = CodePointOf(symbol)) typed = c;
    }
    TypedKey out;
    switch (symbol) {
        case XK_BackSpace: out.virtualKey = VKEY_BACK; break;
        case XK_Delete: out.virtualKey = VKEY_DELETE; break;
        case XK_Return: out.virtualKey = VKEY_RETURN; break;
        case XK_KP_Enter: out.virtualKey = VKEY_ENTER; break;
        case XK_Escape: out.virtualKey = VKEY_ESCAPE; break;
        case XK_space: out.virtualKey = VKEY_SPACE; break;
        default: break;
    }
    if (out.virtualKey == VKEY_SPACE) out.text.push_back(U' ');
    // Drops whatever text the lookup gave an editing key, such as Return's carriage return.
    if (out.virtualKey != 0) return out;
    for (const char32_t c : typed)
        if (Plain(c)) out.text += c;
    return out;
}

}  // namespace x11_keys
