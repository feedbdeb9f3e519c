#include <windows.h>

#include "plugin/clap/clap_instance.h"
#include "plugin/clap/window_timer.h"

namespace {

// [main thread] The timer's identifier is the instance, which stops the
// timer before its window or itself goes.
void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    auto* instance = reinterpret_cast<ClapInstance*>(id);
    if (!instance || !instance->gui.open) return;
    IdleEditor(*instance);
}

}  // namespace

bool WindowTimerAvailable() { return true; }

bool StartWindowTimer(ClapInstance& instance, void* window, unsigned periodMs) {
    return window && SetTimer(static_cast<HWND>(window), reinterpret_cast<UINT_PTR>(&instance), periodMs, Tick) != 0;
}

void StopWindowTimer(ClapInstance& instance, void* window) {
    if (window) KillTimer(static_cast<HWND>(window), reinterpret_cast<UINT_PTR>(&instance));
}
