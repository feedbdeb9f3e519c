// The view driven by a timer of its window: the host's message loop
// delivers it to the callback, on the user-interface thread.
#include <windows.h>

#include "plugin/vst3/plug_view.h"
#include "plugin/vst3/view_pump.h"

namespace {

class WindowTimerPump final : public ViewPump {
public:
    WindowTimerPump(PlugView& view, HWND window) : view_(view), window_(window) {}
    bool start() {
        return SetTimer(window_, reinterpret_cast<UINT_PTR>(this), kViewIdleMilliseconds, &WindowTimerPump::Tick) != 0;
    }
    ~WindowTimerPump() override { KillTimer(window_, reinterpret_cast<UINT_PTR>(this)); }

private:
    // The timer's id is the pump itself; the timer dies with the pump.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        if (id) reinterpret_cast<WindowTimerPump*>(id)->view_.idle();
    }

    PlugView& view_;
    HWND window_;
};

}  // namespace

std::unique_ptr<ViewPump> StartViewPump(PlugView& view, vst3::IPlugFrame*, void* window, int) {
    if (!window) return nullptr;
    auto pump = std::make_unique<WindowTimerPump>(view, static_cast<HWND>(window));
    if (!pump->start()) return nullptr;
    return pump;
}
