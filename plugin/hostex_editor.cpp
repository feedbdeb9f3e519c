#include "plugin/hostex_editor.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/backend/window_backend.h"
#include "platform/gui/display_scale.h"
#include "plugin/chostex.h"
#include "plugin/hostex_services.h"

namespace {

VstInt16 Scaled(VstInt32 length, double scale) {
    return static_cast<VstInt16>(std::clamp(std::lround(length * scale), 0L, 32767L));
}

}  // namespace

CHostexEditor::CHostexEditor(CHostex* owner_, VstInt32 width_, VstInt32 height_)
    : AEffGUIEditor(owner_), owner(owner_), width(width_), height(height_) {
    rect_.top = 0;
    rect_.left = 0;
    rect_.bottom = static_cast<VstInt16>(height);
    rect_.right = static_cast<VstInt16>(width);
}

// The wrapper is being destroyed: its runtime hears nothing more.
CHostexEditor::~CHostexEditor() { destroyWindow(); }

double CHostexEditor::resolveScale(double systemScale) const {
    if (const double chosen = display_scale::FromEnvironment(); chosen > 0) return chosen;
    if (hostScale_ > 0) return hostScale_;
    if (const double system = display_scale::Normalise(systemScale); system > 0) return system;
    return 1;
}

double CHostexEditor::currentScale() {
    if (desktopScale_ < 0) desktopScale_ = PlatformDisplayScale();
    const double windowScale = frame ? frame->displayScale() : 0;
    return resolveScale(windowScale > 0 ? windowScale : desktopScale_);
}

void CHostexEditor::applyScale(double scale) {
    const bool changed = scale != scale_;
    scale_ = scale;
    rect_.right = Scaled(width, scale);
    rect_.bottom = Scaled(height, scale);
    if (!frame || !changed) return;
    frame->setScale(scale);
    owner->sizeWindow(rect_.right, rect_.bottom);
}

bool CHostexEditor::getRect(ERect** rect) {
    if (!frame) applyScale(currentScale());
    return AEffGUIEditor::getRect(rect);
}

void CHostexEditor::setHostScale(double scale) {
    hostScale_ = display_scale::Normalise(scale);
    applyScale(currentScale());
}

bool CHostexEditor::open(void* parentWindow) {
    close();
    desktopScale_ = -1;  // asked afresh for each window
    applyScale(currentScale());
    CRect size{0, 0, static_cast<double>(width), static_cast<double>(height)};
    auto* newFrame = new CFrame(size, parentWindow, this, scale_);
    if (!newFrame->isOpen()) {
        newFrame->forget();
        return false;
    }
    frame = newFrame;
    view = new CHostexView(size, owner);
    frame->addView(view);
    applyScale(currentScale());  // the screen the window is on may differ
    return true;
}

void CHostexEditor::close() {
    if (view) view->onMouseExited();  // the pointer is over the panel no more
    destroyWindow();
}

void CHostexEditor::destroyWindow() {
    if (!frame) return;
    CFrame* closing = frame;
    frame = nullptr;
    view = nullptr;
    closing->forget();  // destroys the window and the view
}

// A key of no character and no virtual key changes nothing: the runtime's
// answer tells whether it takes keys now.
void CHostexEditor::idle() {
    if (frame) applyScale(currentScale());
    if (frame && view && owner->callbacks.cbIdle) owner->callbacks.cbIdle(owner);
    if (frame && view) {
        VstKeyCode probe{0, 0, 0};
        frame->takeKeys(onKeyDown(probe));
    }
    AEffGUIEditor::idle();
}

bool CHostexEditor::onKeyDown(VstKeyCode& key) {
    if (!frame || !view || !owner->callbacks.cbEditorKeyDown) return false;
    return owner->callbacks.cbEditorKeyDown(owner, key.character, key.virt, key.modifier) != 0;
}

void CHostexEditor::windowKey(VstKeyCode& key) { onKeyDown(key); }

CHostexView::CHostexView(const CRect& size, CHostex* owner_) : CView(size), owner(owner_), bounds(size) {}

void CHostexView::draw(CDrawContext* context) {
    if (!owner->callbacks.cbDraw) return;
    owner->currentContext = context;
    owner->callbacks.cbDraw(owner, bounds.right - bounds.left, bounds.bottom - bounds.top);
    owner->currentContext = nullptr;
}

CMouseEventResult CHostexView::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (owner->callbacks.cbMouseDown) owner->callbacks.cbMouseDown(owner, where.x, where.y, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CHostexView::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    if (owner->callbacks.cbMouseUp) owner->callbacks.cbMouseUp(owner, where.x, where.y, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CHostexView::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (owner->callbacks.cbMouseMove) owner->callbacks.cbMouseMove(owner, where.x, where.y, buttons);
    return kMouseEventHandled;
}

bool CHostexView::onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) {
    if (owner->callbacks.cbMouseWheel) owner->callbacks.cbMouseWheel(owner, where.x, where.y, distance, buttons);
    return true;
}

// Entering is a move for the runtime: the panel sees the pointer (and the
// readout its control) from the first pass after the pointer arrives.
void CHostexView::onMouseEntered(CPoint& where, const std::int32_t& buttons) {
    if (owner->callbacks.cbMouseMove) owner->callbacks.cbMouseMove(owner, where.x, where.y, buttons);
}

void CHostexView::onMouseExited() {
    if (owner->callbacks.cbMouseExit) owner->callbacks.cbMouseExit(owner);
}

std::int32_t CHostexView::onKeyDown(VstKeyCode& key) {
    if (owner->callbacks.cbKeyDown) owner->callbacks.cbKeyDown(owner, key.character, key.modifier, key.virt);
    return 1;
}

std::int32_t CHostexView::onKeyUp(VstKeyCode& key) {
    if (owner->callbacks.cbKeyUp) owner->callbacks.cbKeyUp(owner, key.character, key.modifier, key.virt);
    return 1;
}

namespace {

CHostexEditor* EditorOf(CHostex* wrapper) {
    return wrapper ? static_cast<CHostexEditor*>(wrapper->getEditor()) : nullptr;
}

}  // namespace

VstInt32 HostexCreateEditor(CHostex* wrapper, VstInt32 width, VstInt32 height) {
    if (!wrapper || wrapper->getEditor()) return 0;
    wrapper->setEditor(new CHostexEditor(wrapper, width, height));
    return 1;
}

VstInt32 HostexGetEditorSize(CHostex* wrapper, VstInt32* width, VstInt32* height) {
    CHostexEditor* editor = EditorOf(wrapper);
    if (!editor) return 0;
    if (width) *width = editor->width;
    if (height) *height = editor->height;
    return 1;
}

VstInt32 HostexRedraw(CHostex* wrapper) {
    CHostexEditor* editor = EditorOf(wrapper);
    if (!editor || !editor->view) return 0;
    editor->view->invalidRect(editor->view->bounds);
    return 1;
}
