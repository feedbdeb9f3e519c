// The editor object the host talks to, and the single view that covers its
// window. Neither draws or interprets anything: paints and mouse events go to
// the runtime through the callback table.
#pragma once

#include "platform/gui/aeff_gui_editor.h"
#include "platform/gui/view.h"

class CHostex;
class CHostexView;

// The editor's size is the effect's (width x height) in the panel's own
// pixels; the window is that times the editor's scale. The scale comes from,
// first to last: the environment variable of display_scale.h, the host (a
// host that tells its scale), the window system for the window's screen (or,
// before a window exists, the desktop), else 1.
class CHostexEditor : public AEffGUIEditor {
public:
    CHostexEditor(CHostex* owner, VstInt32 width, VstInt32 height);
    ~CHostexEditor() override;

    // [ui thread] The window's rectangle at the scale in force.
    bool getRect(ERect** rect) override;
    // [ui thread] Builds the window inside the host's parent window; false
    // when the window system cannot make it.
    bool open(void* parentWindow) override;
    // [ui thread] Tears the window down, the pointer leaving the panel with
    // it; nothing when closed.
    void close() override;
    // [ui thread] The runtime's redraw pacing, then the window's own idle work.
    void idle() override;
    // [ui thread] A key the host passes while the window is open, for the
    // runtime; true when it was used. Closed, nothing is used.
    bool onKeyDown(VstKeyCode& key) override;
    // [ui thread] A key typed into the window itself, which takes keys while
    // the runtime does (text being typed): passed on as a host's key.
    void windowKey(VstKeyCode& key) override;

    // [ui thread] The scale a host gives (0 withdraws it); an open window
    // follows it at once, through the host's size request.
    void setHostScale(double scale);
    double scale() const { return scale_; }

    CHostex* owner;
    CHostexView* view = nullptr;  // null while closed
    VstInt32 width;
    VstInt32 height;

private:
    void destroyWindow();
    // The scale by the order above, the window system's being systemScale.
    double resolveScale(double systemScale) const;
    // The scale for now: while open, the window's screen's.
    double currentScale();
    // Takes the scale: the rectangle, an open window and the host's frame.
    void applyScale(double scale);

    double scale_ = 1;
    double hostScale_ = 0;     // 0 while the host has said nothing
    double desktopScale_ = -1;  // the desktop's, asked once; -1 before that
};

class CHostexView : public CView {
public:
    CHostexView(const CRect& size, CHostex* owner);

    // [ui thread, inside a paint] Lends the context to the wrapper for the
    // runtime's drawing pass.
    void draw(CDrawContext* context) override;
    // [ui thread] Mouse and key events, passed on; always handled.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    void onMouseEntered(CPoint& where, const std::int32_t& buttons) override;
    void onMouseExited() override;
    std::int32_t onKeyDown(VstKeyCode& key) override;
    std::int32_t onKeyUp(VstKeyCode& key) override;

    CHostex* owner;
    CRect bounds;
};
