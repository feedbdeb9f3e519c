/*
 * Shows the preamp's editor inside a window the host supplies. attached opens the editor,
 * registers the view with the component and starts a pump to drive it; close stops the pump, then
 * closes the editor and unregisters the view. Removal, detaching, destruction and a failed start
 * all end in close, with open_ telling whether there is anything to undo. The editor sets the
 * size: the host reads it through getSize, and a change the plug-in wants goes to the host's frame
 * through resizeToHost.
 */
#include "plugin/vst3/plug_view.h"

#include <cstring>

#include "platform/gui/frame.h"
#include "plugin/vst3/component.h"
#include "plugin/vst3/view_pump.h"

namespace {

#ifdef _WIN32
constexpr const char* kNativeType = vst3::kPlatformTypeHWND;
#else
constexpr const char* kNativeType = vst3::kPlatformTypeX11EmbedWindowID;
#endif

}  // namespace

// The view's own reference keeps the component alive for as long as the host holds the view.
PlugView::PlugView(Component* component) : component_(component) { component_->addRef(); }

PlugView::~PlugView() {
    close();
    if (frame_) frame_->release();
    // Released last, because close still uses the component and this may be its final reference.
    component_->release();
}

vst3::tresult V3_API PlugView::queryInterface(const vst3::TUID iid, void** object) {
    if (!object) return vst3::kInvalidArgument;
    *object = nullptr;
    // The two interfaces are separate bases at different addresses, so the casts must name the
    // base before the pointer becomes void*.
    if (vst3::SameUid(iid, vst3::kFUnknownIid) || vst3::SameUid(iid, vst3::kIPlugViewIid)) {
        *object = static_cast<vst3::IPlugView*>(this);
    } else if (vst3::SameUid(iid, vst3::kIPlugViewContentScaleSupportIid)) {
        *object = static_cast<vst3::IPlugViewContentScaleSupport*>(this);
    } else {
        return vst3::kNoInterface;
    }
    addRef();
    return vst3::kResultOk;
}

vst3::uint32 V3_API PlugView::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

vst3::uint32 V3_API PlugView::release() {
    // The count comes from the subtraction itself, as the object may be gone by a later read.
    // Acquire and release order makes other threads' earlier writes visible before the delete.
    const vst3::uint32 left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

vst3::tresult V3_API PlugView::isPlatformTypeSupported(vst3::FIDString type) {
    return type && std::strcmp(type, kNativeType) == 0 ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::tresult V3_API PlugView::attached(void* parent, vst3::FIDString type) {
    if (open_ || !parent || isPlatformTypeSupported(type) != vst3::kResultTrue) return vst3::kResultFalse;
    // A component has one attached view at a time; a second is refused until the first is removed.
    if (component_->attachedView()) return vst3::kResultFalse;
    const PreampSession& preamp = component_->preamp();
    if (!preamp.OpenEditor(parent)) return vst3::kResultFalse;
    // Set before the pump starts, since close does nothing while open_ is false and the handler
    // below relies on it to undo the opening.
    open_ = true;
    component_->viewAttached(this);
    CFrame* frame = preamp.EditorFrame();
    try {
        pump_ = StartViewPump(*this, frame_, frame ? frame->nativeWindow() : nullptr,
                              frame ? frame->eventDescriptor() : -1);
    } catch (...) {
        close();  // no way to drive the window
        return vst3::kOutOfMemory;
    }
    return vst3::kResultOk;
}

void PlugView::close() {
    if (!open_) return;
    // The pump goes first, so that it is not driving an editor that is being closed.
    pump_.reset();
    component_->preamp().CloseEditor();
    component_->viewRemoved(this);
    open_ = false;
}

vst3::tresult V3_API PlugView::removed() {
    if (!open_) return vst3::kResultFalse;
    close();
    return vst3::kResultOk;
}

// Ends the editor but not the object, which the host may still hold; a later removed then returns
// kResultFalse.
void PlugView::detachFromComponent() { close(); }

vst3::tresult V3_API PlugView::onWheel(float) { return vst3::kResultFalse; }

// kResultFalse tells the host that the key was not used, leaving it free for the host's own
// shortcuts.
vst3::tresult V3_API PlugView::onKeyDown(vst3::char16, vst3::int16, vst3::int16) { return vst3::kResultFalse; }

vst3::tresult V3_API PlugView::onKeyUp(vst3::char16, vst3::int16, vst3::int16) { return vst3::kResultFalse; }

vst3::tresult V3_API PlugView::getSize(vst3::ViewRect* size) {
    if (!size) return vst3::kInvalidArgument;
    std::int32_t width = 0, height = 0;
    if (!component_->preamp().EditorSize(width, height)) return vst3::kResultFalse;
    *size = {0, 0, width, height};
    return vst3::kResultOk;
}

vst3::tresult V3_API PlugView::onSize(vst3::ViewRect* newSize) {
    return newSize ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult V3_API PlugView::onFocus(vst3::TBool) { return vst3::kResultOk; }

vst3::tresult V3_API PlugView::setFrame(vst3::IPlugFrame* frame) {
    // The new frame is retained before the old one is released, so setting the same frame again
    // cannot drop its last reference. Null just clears it.
    if (frame) frame->addRef();
    if (frame_) frame_->release();
    frame_ = frame;
    return vst3::kResultOk;
}

vst3::tresult V3_API PlugView::canResize() { return vst3::kResultFalse; }

vst3::tresult V3_API PlugView::checkSizeConstraint(vst3::ViewRect* rect) {
    if (!rect) return vst3::kInvalidArgument;
    vst3::ViewRect size{};
    if (getSize(&size) != vst3::kResultOk) return vst3::kResultFalse;
    // Keeps the corner and imposes the editor's size: with an editor of 800 x 600, a rectangle
    // starting at 10, 20 ends at 810, 620. getSize starts from 0, 0, so right and bottom are the
    // width and height.
    rect->right = rect->left + size.right;
    rect->bottom = rect->top + size.bottom;
    return vst3::kResultTrue;
}

vst3::tresult V3_API PlugView::setContentScaleFactor(float factor) {
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0.0f)) return vst3::kInvalidArgument;
    return component_->preamp().SetEditorScale(factor) ? vst3::kResultTrue : vst3::kResultFalse;
}

// Asks the host to resize its window; false when there is no frame, the size is not positive or
// the host declines.
bool PlugView::resizeToHost(int width, int height) {
    if (!frame_ || width <= 0 || height <= 0) return false;
    vst3::ViewRect rect{0, 0, width, height};
    return frame_->resizeView(this, &rect) == vst3::kResultOk;
}

void PlugView::idle() {
    if (!open_) return;
    // A program chosen meanwhile is settled before the editor draws it, and
    // a preset the editor loads is told after.
    component_->settlePrograms();
    component_->preamp().IdleEditor();
    component_->announcePendingLatency();
    // Settled a second time for a program chosen while the editor was idling.
    component_->settlePrograms();
}
