// The editor as a VST 3 view: the VST module's panel (the wrapper's editor,
// opened through the record) inside the host's window, a child of it, idled
// from the host's loop (see view_pump.h), at the scale the host gives.
#pragma once

#include <atomic>
#include <memory>

#include "platform/vst3/view.h"

class Component;
class ViewPump;

class PlugView final : public vst3::IPlugView, public vst3::IPlugViewContentScaleSupport {
public:
    // Holds a reference to the component for its lifetime.
    explicit PlugView(Component* component);

    // FUnknown [any thread]
    vst3::tresult V3_API queryInterface(const vst3::TUID iid, void** object) override;
    vst3::uint32 V3_API addRef() override;
    vst3::uint32 V3_API release() override;

    // IPlugView [ui thread]
    vst3::tresult V3_API isPlatformTypeSupported(vst3::FIDString type) override;
    // Opens the panel in parent; false when the type is not this system's,
    // the view or another view of the component is open, or no window opens.
    vst3::tresult V3_API attached(void* parent, vst3::FIDString type) override;
    vst3::tresult V3_API removed() override;
    // The window takes its own keys and wheel.
    vst3::tresult V3_API onWheel(float distance) override;
    vst3::tresult V3_API onKeyDown(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override;
    vst3::tresult V3_API onKeyUp(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override;
    // The panel's size at its scale.
    vst3::tresult V3_API getSize(vst3::ViewRect* size) override;
    vst3::tresult V3_API onSize(vst3::ViewRect* newSize) override;
    vst3::tresult V3_API onFocus(vst3::TBool state) override;
    vst3::tresult V3_API setFrame(vst3::IPlugFrame* frame) override;
    // The panel is a fixed size at each scale.
    vst3::tresult V3_API canResize() override;
    vst3::tresult V3_API checkSizeConstraint(vst3::ViewRect* rect) override;

    // IPlugViewContentScaleSupport [ui thread, any time the view exists]
    vst3::tresult V3_API setContentScaleFactor(float factor) override;

    // [ui thread] The panel asks for a new window size (a new scale): asked
    // of the host's frame; true when the host resized it.
    bool resizeToHost(int width, int height);
    // [ui thread] The host's loop: the panel's window events and redraws.
    void idle();
    // [ui thread] The component is terminating: the panel closes now.
    void detachFromComponent();

private:
    ~PlugView();
    void close();

    std::atomic<vst3::uint32> references_{1};
    Component* component_;
    vst3::IPlugFrame* frame_ = nullptr;
    std::unique_ptr<ViewPump> pump_;
    bool open_ = false;
};
