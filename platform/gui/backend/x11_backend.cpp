// The X11 window: a child of the host's window on a connection of its own,
// read without waiting from the frame's idle calls, showing the canvas with
// XPutImage on a 24-bit TrueColor visual.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gui/backend/window_backend.h"
#include "platform/gui/backend/x11_image.h"
#include "platform/gui/backend/x11_keys.h"
#include "platform/gui/backend/x11_scale.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// X reports errors through one process-wide handler, by default one that
// ends the process. While the backend talks to its connection, errors on it
// (a parent window the host has already destroyed, say) are noted instead;
// errors on other connections go on to the handler that was there before.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display), outer_(innermost_) {
        previous_ = XSetErrorHandler(&Handle);
        innermost_ = this;
    }
    ~ErrorTrap() {
        innermost_ = outer_;
        XSetErrorHandler(previous_);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    bool failed() const { return failed_; }

private:
    static int Handle(Display* display, XErrorEvent* error) {
        ErrorTrap* outermost = nullptr;
        for (ErrorTrap* trap = innermost_; trap; trap = trap->outer_) {
            if (trap->display_ == display) {
                trap->failed_ = true;
                return 0;
            }
            outermost = trap;
        }
        return outermost && outermost->previous_ ? outermost->previous_(display, error) : 0;
    }

    static inline ErrorTrap* innermost_ = nullptr;
    Display* display_;
    ErrorTrap* outer_;
    XErrorHandler previous_ = nullptr;
    bool failed_ = false;
};

constexpr unsigned kDoubleClickMs = 400;
constexpr int kDoubleClickSlop = 4;

// The buttons word for the held buttons and modifiers of an X state field.
std::int32_t ButtonsFromState(unsigned state) {
    std::int32_t buttons = 0;
    if (state & Button1Mask) buttons |= kLButton;
    if (state & Button2Mask) buttons |= kMButton;
    if (state & Button3Mask) buttons |= kRButton;
    if (state & ShiftMask) buttons |= kShift;
    if (state & ControlMask) buttons |= kControl;
    if (state & Mod1Mask) buttons |= kAlt;
    return buttons;
}

// The buttons word bit of a pressable X button; 0 for the wheel and others.
std::int32_t ButtonBit(unsigned button) {
    switch (button) {
        case Button1: return kLButton;
        case Button2: return kMButton;
        case Button3: return kRButton;
        case 8: return kButton4;
        case 9: return kButton5;
        default: return 0;
    }
}

// Wheel steps: up and left are +1, down and right -1; 0 for other buttons.
float WheelDistance(unsigned button) {
    switch (button) {
        case Button4:
        case 6: return 1.0f;
        case Button5:
        case 7: return -1.0f;
        default: return 0.0f;
    }
}

// Bit position of the lowest set bit of a colour mask.
int MaskShift(unsigned long mask) { return mask ? std::countr_zero(mask) : 0; }

class X11WindowBackend final : public WindowBackend {
public:
    explicit X11WindowBackend(WindowListener& listener) : listener_(listener) {}
    ~X11WindowBackend() override { close(); }

    bool open(void* parentWindow, int width, int height) override;
    void close() override;
    void pumpEvents() override;
    void present(const Canvas& canvas) override;
    // A press starts X's implicit grab of the pointer for this window, which
    // keeps moves and the release coming until every button is up; nothing
    // to add, and no grab to leave behind.
    void captureMouse(bool) override {}
    // Keys reach the window while it has the focus, taken from the window
    // that had it and given back to it (when the focus is still ours).
    void takeKeys(bool take) override;
    void* nativeWindow() const override {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_));
    }
    void resize(int width, int height) override;
    // The desktop's font resolution as it was when the window opened.
    double displayScale() const override { return scale_; }
    // The window's own connection to the X server.
    int eventDescriptor() const override { return display_ ? ConnectionNumber(display_) : -1; }

private:
    bool createWindow(Window parent, int width, int height);
    void disconnect();
    void releaseResources();
    bool prepareImage(int width, int height);
    void fillImage(const Canvas& canvas);
    void dispatch(XEvent& event);
    void buttonPressed(const XButtonEvent& event);
    void buttonReleased(const XButtonEvent& event);
    bool isDoubleClick(const XButtonEvent& event);
    void keyPressed(XKeyEvent& event);
    long eventMask() const;

    WindowListener& listener_;
    Display* display_ = nullptr;
    Window window_ = 0;
    Visual* visual_ = nullptr;
    Colormap colormap_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    std::vector<std::uint32_t> imagePixels_;  // image_'s data, owned here
    bool standardMasks_ = true;
    x11_keys::InputContext input_;
    long inputEvents_ = 0;         // what the input method needs selected
    bool takingKeys_ = false;
    Window focusBefore_ = None;

    std::int32_t extraButtons_ = 0;  // buttons 8 and 9, which X's state omits
    unsigned lastPressButton_ = 0;   // 0 after a double click
    Time lastPressTime_ = 0;
    int lastPressX_ = 0;
    int lastPressY_ = 0;
    double scale_ = 0;
};

long X11WindowBackend::eventMask() const {
    return ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
           LeaveWindowMask | StructureNotifyMask | (takingKeys_ ? KeyPressMask | inputEvents_ : 0);
}

void X11WindowBackend::takeKeys(bool take) {
    if (!display_ || !window_ || take == takingKeys_) return;
    ErrorTrap trap(display_);
    if (take && !input_.context()) inputEvents_ = input_.open(display_, window_);
    takingKeys_ = take;
    XSelectInput(display_, window_, eventMask());
    if (take) {
        int revert = 0;
        XGetInputFocus(display_, &focusBefore_, &revert);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    } else {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        if (focus == window_ && focusBefore_ != None && focusBefore_ != window_)
            XSetInputFocus(display_, focusBefore_, RevertToParent, CurrentTime);
        focusBefore_ = None;
    }
    XSync(display_, False);
}

void X11WindowBackend::keyPressed(XKeyEvent& event) {
    if (!takingKeys_) return;
    const x11_keys::TypedKey typed = x11_keys::Typed(input_.context(), event);
    if (typed.virtualKey != 0) {
        listener_.platformKey(typed.text.empty() ? 0 : static_cast<std::int32_t>(typed.text[0]),
                              static_cast<unsigned char>(typed.virtualKey));
        return;
    }
    for (const char32_t c : typed.text) listener_.platformKey(static_cast<std::int32_t>(c), 0);
}

bool X11WindowBackend::open(void* parentWindow, int width, int height) {
    close();
    auto parent = static_cast<Window>(reinterpret_cast<std::uintptr_t>(parentWindow));
    if (parent == 0 || width <= 0 || height <= 0) return false;
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    scale_ = x11_scale::DesktopScale(display_);
    bool created;
    {
        ErrorTrap trap(display_);
        created = createWindow(parent, width, height);
        XSync(display_, False);
        created = created && !trap.failed();
    }
    if (!created) disconnect();
    return created;
}

bool X11WindowBackend::createWindow(Window parent, int width, int height) {
    XWindowAttributes parentAttributes;
    if (!XGetWindowAttributes(display_, parent, &parentAttributes)) return false;
    XVisualInfo visualInfo;
    if (!XMatchVisualInfo(display_, XScreenNumberOfScreen(parentAttributes.screen), 24, TrueColor, &visualInfo))
        return false;
    visual_ = visualInfo.visual;
    standardMasks_ = visualInfo.red_mask == 0xFF0000 && visualInfo.green_mask == 0xFF00 && visualInfo.blue_mask == 0xFF;
    colormap_ = XCreateColormap(display_, parent, visual_, AllocNone);

    XSetWindowAttributes attributes{};
    attributes.colormap = colormap_;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;  // the canvas covers it; no flash of a background
    attributes.event_mask = eventMask();
    window_ = XCreateWindow(display_, parent, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                            24, InputOutput, visual_, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask,
                            &attributes);
    if (!window_) return false;

    // XEmbed information: protocol version 0, mapped.
    Atom embedInfo = XInternAtom(display_, "_XEMBED_INFO", False);
    long embedData[2] = {0, 1};
    XChangeProperty(display_, window_, embedInfo, embedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(embedData), 2);

    gc_ = XCreateGC(display_, window_, 0, nullptr);
    if (!prepareImage(width, height)) return false;
    XMapWindow(display_, window_);
    return true;
}

// An image of 32-bit pixels in this machine's byte order over imagePixels_.
bool X11WindowBackend::prepareImage(int width, int height) {
    if (image_ && image_->width == width && image_->height == height) return true;
    x11_image::DestroyOverPixels(image_);  // imagePixels_ stays ours
    imagePixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    image_ = XCreateImage(display_, visual_, 24, ZPixmap, 0, reinterpret_cast<char*>(imagePixels_.data()),
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (!image_) return false;
    if (image_->bits_per_pixel != 32) {
        x11_image::DestroyOverPixels(image_);
        return false;
    }
    image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return true;
}

void X11WindowBackend::fillImage(const Canvas& canvas) {
    if (standardMasks_) {
        std::memcpy(imagePixels_.data(), canvas.pixels.data(), imagePixels_.size() * sizeof(std::uint32_t));
        return;
    }
    const int redShift = MaskShift(visual_->red_mask);
    const int greenShift = MaskShift(visual_->green_mask);
    const int blueShift = MaskShift(visual_->blue_mask);
    for (std::size_t i = 0; i < imagePixels_.size(); ++i) {
        std::uint32_t pixel = canvas.pixels[i];
        imagePixels_[i] = ((pixel >> 16 & 0xFFu) << redShift) | ((pixel >> 8 & 0xFFu) << greenShift) |
                          ((pixel & 0xFFu) << blueShift);
    }
}

void X11WindowBackend::present(const Canvas& canvas) {
    if (!display_ || !window_ || canvas.width <= 0 || canvas.height <= 0) return;
    if (canvas.pixels.size() != static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height))
        return;
    ErrorTrap trap(display_);
    if (!prepareImage(canvas.width, canvas.height)) return;
    fillImage(canvas);
    XPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(canvas.width),
              static_cast<unsigned>(canvas.height));
    // Waits for the server to take the image: one paint in flight at a time.
    XSync(display_, False);
}

void X11WindowBackend::resize(int width, int height) {
    if (!display_ || !window_ || width <= 0 || height <= 0) return;
    ErrorTrap trap(display_);
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

void X11WindowBackend::close() {
    if (display_) disconnect();
}

// Frees everything made on the connection and closes it, any errors that
// brings (our window gone with the host's) trapped to the last.
void X11WindowBackend::disconnect() {
    ErrorTrap trap(display_);
    releaseResources();
    XSync(display_, False);
    XCloseDisplay(display_);
    display_ = nullptr;
}

void X11WindowBackend::releaseResources() {
    if (takingKeys_) takeKeys(false);
    input_.close();
    inputEvents_ = 0;
    x11_image::DestroyOverPixels(image_);
    imagePixels_.clear();
    if (gc_) XFreeGC(display_, gc_);
    gc_ = nullptr;
    if (window_) XDestroyWindow(display_, window_);
    window_ = 0;
    if (colormap_) XFreeColormap(display_, colormap_);
    colormap_ = 0;
    visual_ = nullptr;
    extraButtons_ = 0;
    lastPressButton_ = 0;
}

void X11WindowBackend::pumpEvents() {
    if (!display_) return;
    ErrorTrap trap(display_);
    while (display_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (XFilterEvent(&event, None)) continue;  // the input method's, such as a compose sequence's keys
        if (window_ && event.xany.window == window_) dispatch(event);
    }
}

void X11WindowBackend::dispatch(XEvent& event) {
    switch (event.type) {
        case KeyPress:
            keyPressed(event.xkey);
            break;
        case Expose:
            if (event.xexpose.count == 0) listener_.platformExposed();
            break;
        case ButtonPress:
            buttonPressed(event.xbutton);
            break;
        case ButtonRelease:
            buttonReleased(event.xbutton);
            break;
        case MotionNotify:
            listener_.platformMouseMoved({static_cast<double>(event.xmotion.x), static_cast<double>(event.xmotion.y)},
                                         ButtonsFromState(event.xmotion.state) | extraButtons_);
            break;
        case EnterNotify:
            // A window opened under a still pointer hears no motion: the
            // entry is the first move the frame sees.
            if (event.xcrossing.detail != NotifyInferior)
                listener_.platformMouseMoved(
                    {static_cast<double>(event.xcrossing.x), static_cast<double>(event.xcrossing.y)},
                    ButtonsFromState(event.xcrossing.state) | extraButtons_);
            break;
        case LeaveNotify:
            if (event.xcrossing.detail != NotifyInferior) listener_.platformMouseExited();
            break;
        case DestroyNotify:
            // The host destroyed its window, and ours with it.
            if (event.xdestroywindow.window == window_) window_ = 0;
            break;
        default:
            break;
    }
}

void X11WindowBackend::buttonPressed(const XButtonEvent& event) {
    CPoint where{static_cast<double>(event.x), static_cast<double>(event.y)};
    if (float distance = WheelDistance(event.button); distance != 0.0f) {
        listener_.platformWheel(where, distance, ButtonsFromState(event.state) | extraButtons_);
        return;
    }
    std::int32_t bit = ButtonBit(event.button);
    if (!bit) return;
    if (bit == kButton4 || bit == kButton5) extraButtons_ |= bit;
    std::int32_t buttons = ButtonsFromState(event.state) | extraButtons_ | bit;
    if (isDoubleClick(event)) buttons |= kDoubleClick;
    listener_.platformMouseDown(where, buttons);
}

void X11WindowBackend::buttonReleased(const XButtonEvent& event) {
    std::int32_t bit = ButtonBit(event.button);
    if (!bit) return;  // wheel steps have releases too
    extraButtons_ &= ~bit;
    std::int32_t buttons = (ButtonsFromState(event.state) | extraButtons_) & ~bit;
    listener_.platformMouseUp({static_cast<double>(event.x), static_cast<double>(event.y)}, buttons);
}

// The second press of one button within the time and distance limits; the
// press after a double click starts counting afresh.
bool X11WindowBackend::isDoubleClick(const XButtonEvent& event) {
    bool doubleClick = event.button == lastPressButton_ &&
                       static_cast<std::uint32_t>(event.time - lastPressTime_) <= kDoubleClickMs &&
                       std::abs(event.x - lastPressX_) <= kDoubleClickSlop &&
                       std::abs(event.y - lastPressY_) <= kDoubleClickSlop;
    lastPressButton_ = doubleClick ? 0 : event.button;
    lastPressTime_ = event.time;
    lastPressX_ = event.x;
    lastPressY_ = event.y;
    return doubleClick;
}

}  // namespace

double PlatformDisplayScale() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    const double scale = x11_scale::DesktopScale(display);
    XCloseDisplay(display);
    return scale;
}

std::unique_ptr<WindowBackend> CreatePlatformWindowBackend(WindowListener& listener) {
    return std::make_unique<X11WindowBackend>(listener);
}
