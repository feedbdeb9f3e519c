#include "platform/gui/frame.h"

#include "platform/gui/aeff_gui_editor.h"

#include <algorithm>
#include <cmath>

namespace {

// Window pixels for a length in the views' pixels.
int CanvasExtent(double length, double scale) {
    const double pixels = std::round(length * scale);
    return pixels > 0 && pixels < 65536 ? static_cast<int>(pixels) : 0;
}

double UsableScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1; }

}  // namespace

CFrame::CFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor, double scale)
    : CView(size),
      editor_(editor),
      scale_(UsableScale(scale)),
      canvas_(CanvasExtent(size.width(), scale_), CanvasExtent(size.height(), scale_)) {
    backend_ = CurrentWindowBackendFactory()(*this);
    if (backend_ && !backend_->open(parentWindow, canvas_.width, canvas_.height)) backend_.reset();
}

CFrame::~CFrame() {
    if (backend_) {
        backend_->close();
        backend_.reset();
    }
    mouseDownView_ = nullptr;
    hoveredView_ = nullptr;
    std::vector<CView*> views;
    views.swap(views_);
    for (CView* view : views) {
        view->attached(nullptr);  // another holder may keep it alive
        view->forget();
    }
}

// A new view has never been shown, so the next idle paints.
bool CFrame::addView(CView* view) {
    if (!view) return false;
    view->attached(this);
    views_.push_back(view);
    dirty_ = true;
    return true;
}

void CFrame::invalidate(const CRect&) { dirty_ = true; }

void CFrame::setScale(double scale) {
    scale = UsableScale(scale);
    if (scale == scale_) return;
    scale_ = scale;
    const CRect& size = getViewSize();
    canvas_ = Canvas(CanvasExtent(size.width(), scale_), CanvasExtent(size.height(), scale_));
    if (backend_) backend_->resize(canvas_.width, canvas_.height);
    dirty_ = true;
}

void CFrame::idle() {
    if (backend_) backend_->pumpEvents();
    if (dirty_) paint();
}

// Invalidations made while the views draw are covered by this paint.
void CFrame::paint() {
    if (inPaint_) return;
    inPaint_ = true;
    {
        CDrawContext context(canvas_, {}, scale_);
        for (CView* view : views_) {
            if (view->isVisible()) view->draw(&context);
        }
    }
    dirty_ = false;
    if (backend_) backend_->present(canvas_);
    inPaint_ = false;
}

// The last view added is on top.
CView* CFrame::viewAt(CPoint where) const {
    auto found = std::find_if(views_.rbegin(), views_.rend(), [where](const CView* view) {
        return view->isVisible() && view->getMouseEnabled() && view->getViewSize().contains(where);
    });
    return found == views_.rend() ? nullptr : *found;
}

void CFrame::platformMouseDown(CPoint windowWhere, std::int32_t buttons) {
    const CPoint where = toView(windowWhere);
    CView* view = viewAt(where);
    if (!view) return;
    CPoint point = where;
    if (view->onMouseDown(point, buttons) != kMouseEventHandled) return;
    mouseDownView_ = view;
    if (backend_) backend_->captureMouse(true);
}

void CFrame::platformMouseUp(CPoint windowWhere, std::int32_t buttons) {
    if (!mouseDownView_) return;
    const CPoint where = toView(windowWhere);
    CPoint point = where;
    mouseDownView_->onMouseUp(point, buttons);
    mouseDownView_ = nullptr;
    if (backend_) backend_->captureMouse(false);
}

// Only moves without a mouse-down view (and leaving the window) change
// which view is marked hovered. The move that marks a view is its entry:
// the view hears onMouseEntered, not a move.
void CFrame::platformMouseMoved(CPoint windowWhere, std::int32_t buttons) {
    const CPoint where = toView(windowWhere);
    if (mouseDownView_) {
        CPoint point = where;
        mouseDownView_->onMouseMoved(point, buttons);
        return;
    }
    CView* view = viewAt(where);
    if (view != hoveredView_) {
        hoveredView_ = view;
        if (view) {
            CPoint point = where;
            view->onMouseEntered(point, 0);
        }
        return;
    }
    if (!view) return;
    CPoint point = where;
    view->onMouseMoved(point, 0);
}

// A view that holds the mouse keeps it until the release: it hears no exit.
void CFrame::platformMouseExited() {
    CView* left = hoveredView_;
    hoveredView_ = nullptr;
    if (left && !mouseDownView_) left->onMouseExited();
}

void CFrame::platformWheel(CPoint windowWhere, float distance, std::int32_t buttons) {
    const CPoint where = toView(windowWhere);
    if (CView* view = viewAt(where)) view->onWheel(where, distance, buttons);
}

// The paint follows at the next idle, outside the backend's event handling.
void CFrame::platformExposed() { dirty_ = true; }

void CFrame::platformKey(std::int32_t character, unsigned char virtualKey) {
    VstKeyCode key{character, virtualKey, 0};
    if (editor_) editor_->windowKey(key);
}

void CFrame::takeKeys(bool take) {
    if (take == takingKeys_) return;
    takingKeys_ = take;
    if (backend_) backend_->takeKeys(take);
}
