// The view driven by a timer of its window: the host's message loop
// delivers it on the user-interface thread.
#include "plugin/session/editor_timer.h"
#include "plugin/vst3/plug_view.h"
#include "plugin/vst3/view_pump.h"

namespace {

// The timer dies with the pump.
class WindowTimerPump final : public ViewPump {
public:
    bool start(PlugView& view, void* window) {
        return timer_.Start(window, [](void* user) { static_cast<PlugView*>(user)->idle(); }, &view);
    }

private:
    EditorTimer timer_;
};

}  // namespace

std::unique_ptr<ViewPump> StartViewPump(PlugView& view, vst3::IPlugFrame*, void* window, int) {
    auto pump = std::make_unique<WindowTimerPump>();
    if (!pump->start(view, window)) return nullptr;
    return pump;
}
