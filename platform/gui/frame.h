// The editor window: owns its views and its backend window, applies the
// mouse delivery rules, and paints its views into a canvas on demand.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/backend/window_backend.h"
#include "platform/gui/canvas.h"
#include "platform/gui/view.h"

class VSTGUIEditorInterface;

// The views work in the frame's own pixels (its size); the window and the
// canvas have scale times as many on a side. Drawing is scaled by the draw
// context, and window positions are divided by the scale before any view
// sees them.
class CFrame : public CView, public WindowListener {
public:
    // A window of size times scale inside the parent system window; the
    // editor interface is the editor that made it. isOpen() tells whether
    // the window exists. A scale that is not finite and above 0 counts as 1.
    CFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor, double scale = 1);

    bool isOpen() const { return backend_ != nullptr; }
    // Takes over the caller's reference to view.
    bool addView(CView* view);
    // Marks rect for repainting; the paint happens in the next idle.
    void invalidate(const CRect& rect);
    // Handles pending window events, then paints when anything is marked.
    void idle();
    // Paints every view now into the canvas and shows it.
    void paint();

    const Canvas& canvas() const { return canvas_; }
    double getScale() const { return scale_; }
    // Resizes the window and the canvas for another scale and repaints at
    // the next idle.
    void setScale(double scale);
    // The scale the window system gives for the window's screen; 0 when it
    // says nothing or no window is open.
    double displayScale() const { return backend_ ? backend_->displayScale() : 0; }
    VSTGUIEditorInterface* getEditor() const { return editor_; }
    void* nativeWindow() const { return backend_ ? backend_->nativeWindow() : nullptr; }
    // The descriptor the window's events arrive on; -1 without one.
    int eventDescriptor() const { return backend_ ? backend_->eventDescriptor() : -1; }

    // Window events (from the backend, or from tests), by the delivery rules:
    // a press makes the view under it the mouse-down view and captures the
    // mouse; moves go to the mouse-down view while it is set; the first
    // release goes to it and ends the capture; without one, a move reaches
    // the view under the pointer only once it is marked hovered; leaving the
    // window tells the hovered view, unless a mouse-down view is set.
    void platformMouseDown(CPoint where, std::int32_t buttons) override;
    void platformMouseUp(CPoint where, std::int32_t buttons) override;
    void platformMouseMoved(CPoint where, std::int32_t buttons) override;
    void platformMouseExited() override;
    void platformWheel(CPoint where, float distance, std::int32_t buttons) override;
    void platformExposed() override;
    // Keys go to the editor, as a host passes them.
    void platformKey(std::int32_t character, unsigned char virtualKey) override;
    // Whether the window takes the keys (see WindowBackend::takeKeys).
    void takeKeys(bool take);

protected:
    // Releasing the last reference (forget) destroys the window and views.
    ~CFrame() override;

private:
    CView* viewAt(CPoint where) const;

    CPoint toView(CPoint where) const { return {where.x / scale_, where.y / scale_}; }

    VSTGUIEditorInterface* editor_;
    double scale_ = 1;
    std::unique_ptr<WindowBackend> backend_;
    std::vector<CView*> views_;
    Canvas canvas_;
    bool dirty_ = false;
    bool takingKeys_ = false;
    bool inPaint_ = false;
    CView* mouseDownView_ = nullptr;
    CView* hoveredView_ = nullptr;
};
