// The view driven by the host's run loop: a timer and the window's event
// descriptor.
#include <atomic>

#include "plugin/session/editor_timer.h"
#include "plugin/vst3/plug_view.h"
#include "plugin/vst3/view_pump.h"

namespace {

// The handler the run loop calls; it outlives the pump while the host holds
// a reference, and calls nothing once the pump is gone.
class LoopHandler final : public vst3::ITimerHandler, public vst3::IEventHandler {
public:
    explicit LoopHandler(PlugView* view) : view_(view) {}

    vst3::tresult V3_API queryInterface(const vst3::TUID iid, void** object) override {
        if (!object) return vst3::kInvalidArgument;
        *object = nullptr;
        if (vst3::SameUid(iid, vst3::kFUnknownIid) || vst3::SameUid(iid, vst3::kITimerHandlerIid)) {
            *object = static_cast<vst3::ITimerHandler*>(this);
        } else if (vst3::SameUid(iid, vst3::kIEventHandlerIid)) {
            *object = static_cast<vst3::IEventHandler*>(this);
        } else {
            return vst3::kNoInterface;
        }
        addRef();
        return vst3::kResultOk;
    }
    vst3::uint32 V3_API addRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
    vst3::uint32 V3_API release() override {
        const vst3::uint32 left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    // [ui thread] From the run loop.
    void V3_API onTimer() override {
        if (view_) view_->idle();
    }
    void V3_API onFDIsSet(vst3::FileDescriptor) override {
        if (view_) view_->idle();
    }

    void forget() { view_ = nullptr; }

private:
    ~LoopHandler() = default;
    std::atomic<vst3::uint32> references_{1};
    PlugView* view_;
};

class RunLoopPump final : public ViewPump {
public:
    RunLoopPump(vst3::IRunLoop* loop, LoopHandler* handler, bool watchesEvents)
        : loop_(loop), handler_(handler), watchesEvents_(watchesEvents) {}
    ~RunLoopPump() override {
        loop_->unregisterTimer(handler_);
        if (watchesEvents_) loop_->unregisterEventHandler(handler_);
        handler_->forget();
        handler_->release();
        loop_->release();
    }

private:
    vst3::IRunLoop* loop_;
    LoopHandler* handler_;
    bool watchesEvents_;
};

}  // namespace

std::unique_ptr<ViewPump> StartViewPump(PlugView& view, vst3::IPlugFrame* frame, void*, int eventDescriptor) {
    if (!frame) return nullptr;
    void* found = nullptr;
    if (frame->queryInterface(vst3::kIRunLoopIid.bytes, &found) != vst3::kResultOk || !found) return nullptr;
    auto* loop = static_cast<vst3::IRunLoop*>(found);
    auto* handler = new LoopHandler(&view);
    if (loop->registerTimer(handler, EditorTimer::kPeriodMs) != vst3::kResultOk) {
        handler->release();
        loop->release();
        return nullptr;
    }
    const bool watches = eventDescriptor >= 0 && loop->registerEventHandler(handler, eventDescriptor) == vst3::kResultOk;
    return std::make_unique<RunLoopPump>(loop, handler, watches);
}
