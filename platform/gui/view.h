// A rectangle of the editor window that draws itself and receives mouse and
// key events.
#pragma once

#include "platform/gui/draw_context.h"
#include "platform/gui/geometry.h"
#include "platform/gui/reference_counted.h"
#include "platform/vst/aeffectx.h"

class CFrame;

class CView : public CBaseObject {
public:
    // size is the view's rectangle in the frame; it is also its mouse area.
    explicit CView(const CRect& size) : size_(size) {}

    virtual void draw(CDrawContext*) {}
    virtual CMouseEventResult onMouseDown(CPoint&, const std::int32_t&) { return kMouseEventNotHandled; }
    virtual CMouseEventResult onMouseUp(CPoint&, const std::int32_t&) { return kMouseEventNotHandled; }
    virtual CMouseEventResult onMouseMoved(CPoint&, const std::int32_t&) { return kMouseEventNotHandled; }
    // Key events: 1 handled, -1 not handled.
    virtual std::int32_t onKeyDown(VstKeyCode&) { return -1; }
    virtual std::int32_t onKeyUp(VstKeyCode&) { return -1; }
    virtual bool onWheel(const CPoint&, const float&, const std::int32_t&) { return false; }
    // The pointer entered the view: the move that marked it hovered, with no
    // view holding the mouse; buttons is 0, as for hovered moves.
    virtual void onMouseEntered(CPoint&, const std::int32_t&) {}
    // The pointer left the window while the view was hovered and no button
    // was held on any view.
    virtual void onMouseExited() {}

    // Marks rect of the frame's window for repainting.
    void invalidRect(const CRect& rect);

    const CRect& getViewSize() const { return size_; }
    bool isVisible() const { return visible_; }
    bool getMouseEnabled() const { return mouseEnabled_; }
    bool wantsFocus() const { return false; }
    bool getTransparency() const { return false; }

    CFrame* getFrame() const { return frame_; }
    void attached(CFrame* frame) { frame_ = frame; }

protected:
    ~CView() override = default;

private:
    CRect size_;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    CFrame* frame_ = nullptr;
};
