// The Win32 window: a child of the host's window whose messages arrive
// through the host's message loop at the window procedure, showing the canvas
// from a 32-bit top-down DIB section. The window class is registered once per
// module while any editor window exists.
//
// The window is made aware of each monitor's density where the system allows
// it, so the system neither stretches its pixels nor reports a made-up 96
// dpi for it; the editor reads the density through displayScale() and sizes
// the window itself.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <mutex>

#include "platform/gui/backend/window_backend.h"
#include "platform/gui/display_scale.h"
#include "platform/os/os.h"
#include "platform/vst/aeffectx.h"

// Messages of newer systems, named here for headers that lack them.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

namespace {

// The density functions, looked up at run time: Windows before 8.1 (and
// before 10 for some of them) and some Wine versions lack them. A missing
// one is null and its caller falls back to an older way.
using DpiContext = HANDLE;  // a DPI_AWARENESS_CONTEXT
const DpiContext kPerMonitorAwareV2 = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-4));
const DpiContext kPerMonitorAware = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-3));
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

struct DpiFunctions {
    UINT(WINAPI* dpiForSystem)() = nullptr;
    UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
    DpiContext(WINAPI* setThreadAwareness)(DpiContext) = nullptr;
    HRESULT(WINAPI* dpiForMonitor)(HMONITOR, int, UINT*, UINT*) = nullptr;
};

template <typename Function>
Function Lookup(HMODULE module, const char* name) {
    if (!module) return nullptr;
    // Through the generic function pointer type, which any function pointer
    // converts to and from.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const DpiFunctions& Dpi() {
    static const DpiFunctions functions = [] {
        DpiFunctions found;
        HMODULE user = GetModuleHandleA("user32.dll");
        found.dpiForSystem = Lookup<decltype(found.dpiForSystem)>(user, "GetDpiForSystem");
        found.dpiForWindow = Lookup<decltype(found.dpiForWindow)>(user, "GetDpiForWindow");
        found.setThreadAwareness = Lookup<decltype(found.setThreadAwareness)>(user, "SetThreadDpiAwarenessContext");
        // Each monitor's density through shcore only where the window's own is
        // not available (Windows 8.1 up to the first releases of 10). The
        // library stays loaded for the rest of the process, like user32.
        if (!found.dpiForWindow) {
            HMODULE shcore = GetModuleHandleA("shcore.dll");
            if (!shcore) shcore = LoadLibraryExA("shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            found.dpiForMonitor = Lookup<decltype(found.dpiForMonitor)>(shcore, "GetDpiForMonitor");
        }
        return found;
    }();
    return functions;
}

// Makes this thread per-monitor aware (version 2 where offered, else the
// first version) for its lifetime, then puts back what was there; nothing
// where the system has no such setting.
class PerMonitorAwareness {
public:
    PerMonitorAwareness() {
        if (auto set = Dpi().setThreadAwareness) {
            previous_ = set(kPerMonitorAwareV2);
            if (!previous_) previous_ = set(kPerMonitorAware);
        }
    }
    ~PerMonitorAwareness() {
        if (previous_) Dpi().setThreadAwareness(previous_);
    }
    PerMonitorAwareness(const PerMonitorAwareness&) = delete;
    PerMonitorAwareness& operator=(const PerMonitorAwareness&) = delete;

private:
    DpiContext previous_ = nullptr;
};

// The dots per inch of a device context's screen; 0 when it has none.
double DpiOfDeviceContext(HWND window) {
    HDC context = GetDC(window);
    if (!context) return 0;
    const int dpi = GetDeviceCaps(context, LOGPIXELSX);
    ReleaseDC(window, context);
    return dpi;
}

// The scale of the screen an open window is on.
double ScaleOfWindow(HWND window) {
    const DpiFunctions& dpi = Dpi();
    if (dpi.dpiForWindow) {
        if (const UINT value = dpi.dpiForWindow(window)) return display_scale::FromDpi(value);
    }
    if (dpi.dpiForMonitor) {
        UINT x = 0, y = 0;
        HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        if (monitor && SUCCEEDED(dpi.dpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && x > 0)
            return display_scale::FromDpi(x);
    }
    return display_scale::FromDpi(DpiOfDeviceContext(window));
}

// The module holding this code: the handle recorded at load time, else the
// module found from this function's own address (a program linking the code).
HINSTANCE ThisModule() {
    if (void* handle = os::ModuleHandle()) return static_cast<HINSTANCE>(handle);
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

// The buttons word of a mouse message's key-state flags; the Alt key is
// not among them and is read from the keyboard state.
std::int32_t ButtonsFromKeyState(WPARAM keys) {
    std::int32_t buttons = 0;
    if (keys & MK_LBUTTON) buttons |= kLButton;
    if (keys & MK_MBUTTON) buttons |= kMButton;
    if (keys & MK_RBUTTON) buttons |= kRButton;
    if (keys & MK_SHIFT) buttons |= kShift;
    if (keys & MK_CONTROL) buttons |= kControl;
    if (keys & MK_XBUTTON1) buttons |= kButton4;
    if (keys & MK_XBUTTON2) buttons |= kButton5;
    if (GetKeyState(VK_MENU) < 0) buttons |= kAlt;
    return buttons;
}

// Client coordinates: signed 16-bit values, negative during a drag that
// left the window to the left or top.
CPoint PointOf(LPARAM position) {
    return {static_cast<double>(static_cast<std::int16_t>(LOWORD(position))),
            static_cast<double>(static_cast<std::int16_t>(HIWORD(position)))};
}

// The registered class, counted over the module's open windows. It is a
// Unicode class, so typed characters arrive as UTF-16.
class WindowClass {
public:
    static const wchar_t* Acquire(WNDPROC procedure);
    static void Release();

private:
    static inline std::mutex mutex_;
    static inline int users_ = 0;
    static inline wchar_t name_[64] = {};
};

const wchar_t* WindowClass::Acquire(WNDPROC procedure) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (users_ == 0) {
        // One class name per loaded copy of the module.
        std::swprintf(name_, std::size(name_), L"BrumholdEditor%p", static_cast<void*>(ThisModule()));
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;  // double clicks arrive as their own messages
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = ThisModule();
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        windowClass.lpszClassName = name_;
        if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    }
    ++users_;
    return name_;
}

void WindowClass::Release() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (users_ > 0 && --users_ == 0) UnregisterClassW(name_, ThisModule());
}

// The editing key of a WM_CHAR character (VstVirtualKey); 0 for others.
unsigned char EditingKeyOf(wchar_t character) {
    switch (character) {
        case L'\b': return VKEY_BACK;
        case L'\r': return VKEY_RETURN;
        case 0x1B: return VKEY_ESCAPE;
        case L' ': return VKEY_SPACE;
        default: return 0;
    }
}

class Win32WindowBackend final : public WindowBackend {
public:
    explicit Win32WindowBackend(WindowListener& listener) : listener_(listener) {}
    ~Win32WindowBackend() override { close(); }

    bool open(void* parentWindow, int width, int height) override;
    void close() override;
    // Messages reach the window procedure through the host's message loop.
    void pumpEvents() override {}
    void present(const Canvas& canvas) override;
    void captureMouse(bool capture) override;
    // Keys reach the window while it has the focus, taken from the window
    // that had it and given back to it (when the focus is still ours).
    void takeKeys(bool take) override;
    void* nativeWindow() const override { return window_; }
    void resize(int width, int height) override;
    double displayScale() const override { return window_ ? ScaleOfWindow(window_) : 0; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    void blit(HDC target);
    void trackLeaving();
    bool prepareImage(int width, int height);
    void releaseImage();
    void typed(wchar_t unit);

    WindowListener& listener_;
    HWND window_ = nullptr;
    bool classAcquired_ = false;
    HDC memory_ = nullptr;
    HBITMAP image_ = nullptr;
    HGDIOBJ previousImage_ = nullptr;
    std::uint32_t* imagePixels_ = nullptr;  // owned by image_
    int imageWidth_ = 0, imageHeight_ = 0;
    bool presented_ = false;
    bool trackingLeave_ = false;
    bool takingKeys_ = false;
    HWND focusBefore_ = nullptr;
    wchar_t highSurrogate_ = 0;  // the first half of a character beyond U+FFFF
};

bool Win32WindowBackend::open(void* parentWindow, int width, int height) {
    close();
    auto parent = static_cast<HWND>(parentWindow);
    if (!parent || !IsWindow(parent) || width <= 0 || height <= 0) return false;
    const wchar_t* className = WindowClass::Acquire(&Procedure);
    if (!className) return false;
    classAcquired_ = true;
    if (!prepareImage(width, height)) {
        close();
        return false;
    }
    const auto create = [&] {
        return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height, parent,
                               nullptr, ThisModule(), this);
    };
    {
        // A window takes the thread's awareness when it is made; the host's
        // may be none at all. Under a parent that cannot host a window of
        // other awareness ours ends up like the parent, and the density it
        // reports is then the one the host sees.
        const PerMonitorAwareness awareness;
        window_ = create();
    }
    if (!window_) window_ = create();  // refused with the other awareness: as the host's
    if (!window_) {
        close();
        return false;
    }
    return true;
}

void Win32WindowBackend::close() {
    if (window_) {
        if (GetCapture() == window_) ReleaseCapture();
        takeKeys(false);
        HWND window = window_;
        window_ = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    releaseImage();
    if (classAcquired_) WindowClass::Release();
    classAcquired_ = false;
    presented_ = false;
    trackingLeave_ = false;
    takingKeys_ = false;
    focusBefore_ = nullptr;
    highSurrogate_ = 0;
}

bool Win32WindowBackend::prepareImage(int width, int height) {
    if (image_ && imageWidth_ == width && imageHeight_ == height) return true;
    releaseImage();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top, as the canvas keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    memory_ = CreateCompatibleDC(nullptr);
    if (!memory_) return false;
    void* bits = nullptr;
    image_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!image_ || !bits) {
        releaseImage();
        return false;
    }
    previousImage_ = SelectObject(memory_, image_);
    imagePixels_ = static_cast<std::uint32_t*>(bits);
    imageWidth_ = width;
    imageHeight_ = height;
    return true;
}

void Win32WindowBackend::releaseImage() {
    if (memory_ && previousImage_) SelectObject(memory_, previousImage_);
    if (image_) DeleteObject(image_);
    if (memory_) DeleteDC(memory_);
    memory_ = nullptr;
    image_ = nullptr;
    previousImage_ = nullptr;
    imagePixels_ = nullptr;
    imageWidth_ = imageHeight_ = 0;
}

// The image follows the canvas at the next present; until then the window
// shows nothing stale: a paint asks the frame to draw at the new size.
void Win32WindowBackend::resize(int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return;
    RECT client{};
    GetClientRect(window_, &client);
    if (client.right - client.left == width && client.bottom - client.top == height) return;
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (width != imageWidth_ || height != imageHeight_) presented_ = false;
    InvalidateRect(window_, nullptr, FALSE);
}

// The canvas's 0xAARRGGBB pixels are the DIB's blue, green, red, unused
// bytes in memory order, so rows copy as they are.
void Win32WindowBackend::present(const Canvas& canvas) {
    if (!window_ || canvas.width <= 0 || canvas.height <= 0) return;
    if (canvas.pixels.size() != static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height))
        return;
    if (!prepareImage(canvas.width, canvas.height)) return;
    GdiFlush();  // nothing of GDI's may still be writing the image
    std::memcpy(imagePixels_, canvas.pixels.data(), canvas.pixels.size() * sizeof(std::uint32_t));
    presented_ = true;
    if (HDC target = GetDC(window_)) {
        blit(target);
        ReleaseDC(window_, target);
    }
}

void Win32WindowBackend::blit(HDC target) {
    BitBlt(target, 0, 0, imageWidth_, imageHeight_, memory_, 0, 0, SRCCOPY);
}

// A paint the system asks for shows the last canvas again; before the first
// one exists, the frame is asked to draw.
void Win32WindowBackend::paint() {
    PAINTSTRUCT paint{};
    HDC target = BeginPaint(window_, &paint);
    if (target && presented_) blit(target);
    EndPaint(window_, &paint);
    if (!presented_) listener_.platformExposed();
}

void Win32WindowBackend::captureMouse(bool capture) {
    if (!window_) return;
    if (capture) {
        SetCapture(window_);
    } else if (GetCapture() == window_) {
        ReleaseCapture();
    }
}

void Win32WindowBackend::takeKeys(bool take) {
    if (!window_ || take == takingKeys_) return;
    takingKeys_ = take;
    highSurrogate_ = 0;
    if (take) {
        focusBefore_ = GetFocus();
        SetFocus(window_);
    } else {
        if (GetFocus() == window_) SetFocus(focusBefore_ && IsWindow(focusBefore_) ? focusBefore_ : GetParent(window_));
        focusBefore_ = nullptr;
    }
}

// One UTF-16 unit of WM_CHAR: a character, the editing keys among them, or
// half of a surrogate pair. A half without its other is dropped.
void Win32WindowBackend::typed(wchar_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        highSurrogate_ = unit;
        return;
    }
    const wchar_t high = highSurrogate_;
    highSurrogate_ = 0;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (high) listener_.platformKey(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), 0);
        return;
    }
    if (const unsigned char key = EditingKeyOf(unit)) {
        listener_.platformKey(key == VKEY_SPACE ? ' ' : 0, key);
        return;
    }
    if (unit >= 0x20 && !(unit >= 0x7F && unit < 0xA0)) listener_.platformKey(unit, 0);
}

// Asks for one WM_MOUSELEAVE when the pointer next leaves the window.
void Win32WindowBackend::trackLeaving() {
    if (trackingLeave_) return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window_;
    trackingLeave_ = TrackMouseEvent(&track) != 0;
}

LRESULT CALLBACK Win32WindowBackend::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Win32WindowBackend*>(create->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32WindowBackend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || self->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The host destroyed its window, and ours with it.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->handle(message, wParam, lParam);
}

LRESULT Win32WindowBackend::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the canvas covers the whole window
        case WM_DPICHANGED_AFTERPARENT:
        case WM_DPICHANGED:
            // The window is on a screen of another density. The editor finds
            // the new scale at its next idle and resizes the window; a child
            // takes no size the system suggests, and shows itself again.
            InvalidateRect(window_, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_XBUTTONDOWN:
            listener_.platformMouseDown(PointOf(lParam), ButtonsFromKeyState(LOWORD(wParam)));
            return message == WM_XBUTTONDOWN ? TRUE : 0;
        case WM_LBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_XBUTTONDBLCLK:
            listener_.platformMouseDown(PointOf(lParam), ButtonsFromKeyState(LOWORD(wParam)) | kDoubleClick);
            return message == WM_XBUTTONDBLCLK ? TRUE : 0;
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
        case WM_XBUTTONUP:
            // The key state already has the released button's flag clear.
            listener_.platformMouseUp(PointOf(lParam), ButtonsFromKeyState(LOWORD(wParam)));
            return message == WM_XBUTTONUP ? TRUE : 0;
        case WM_MOUSEMOVE:
            trackLeaving();
            listener_.platformMouseMoved(PointOf(lParam), ButtonsFromKeyState(wParam));
            return 0;
        case WM_MOUSELEAVE:
            trackingLeave_ = false;
            listener_.platformMouseExited();
            return 0;
        case WM_MOUSEWHEEL: {
            // Wheel positions are in screen coordinates.
            POINT where{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))};
            ScreenToClient(window_, &where);
            const float distance = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
            listener_.platformWheel({static_cast<double>(where.x), static_cast<double>(where.y)}, distance,
                                    ButtonsFromKeyState(GET_KEYSTATE_WPARAM(wParam)));
            return 0;
        }
        case WM_CHAR:
            if (!takingKeys_) break;
            typed(static_cast<wchar_t>(wParam));
            return 0;
        case WM_KEYDOWN:
            // Delete types no character; the other editing keys come as WM_CHAR.
            if (!takingKeys_ || wParam != VK_DELETE) break;
            listener_.platformKey(0, VKEY_DELETE);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace

// The desktop's density as the calling thread sees it: a host that is not
// aware of densities is told 96 dpi, and the window opened in it then
// reports the same (see open()).
double PlatformDisplayScale() {
    if (auto forSystem = Dpi().dpiForSystem) {
        if (const UINT dpi = forSystem()) return display_scale::FromDpi(dpi);
    }
    return display_scale::FromDpi(DpiOfDeviceContext(nullptr));
}

std::unique_ptr<WindowBackend> CreatePlatformWindowBackend(WindowListener& listener) {
    return std::make_unique<Win32WindowBackend>(listener);
}
