// The editor object the host talks to, and the single view that covers its
// window. Neither draws or interprets anything: paints and mouse events go to
// the runtime through the callback table.
#pragma once

#include "platform/gui/aeff_gui_editor.h"
#include "platform/gui/view.h"

class CHostex;
class CHostexView;

class CHostexEditor : public AEffGUIEditor {
public:
    CHostexEditor(CHostex* owner, VstInt32 width, VstInt32 height);
    ~CHostexEditor() override;

    // [ui thread] Builds the window inside the host's parent window; false
    // when the window system cannot make it.
    bool open(void* parentWindow) override;
    // [ui thread] Tears the window down, the pointer leaving the panel with
    // it; nothing when closed.
    void close() override;
    // [ui thread] The runtime's redraw pacing, then the window's own idle work.
    void idle() override;

    CHostex* owner;
    CHostexView* view = nullptr;  // null while closed
    VstInt32 width;
    VstInt32 height;

private:
    void destroyWindow();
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
    void onMouseExited() override;
    std::int32_t onKeyDown(VstKeyCode& key) override;
    std::int32_t onKeyUp(VstKeyCode& key) override;

    CHostex* owner;
    CRect bounds;
};
