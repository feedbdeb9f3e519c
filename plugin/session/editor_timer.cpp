#include "plugin/session/editor_timer.h"

#ifdef _WIN32
#include <windows.h>

namespace {

// The timer's identifier is the EditorTimer, which stops the timer before
// its window or itself goes.
void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    if (id) reinterpret_cast<const EditorTimer*>(id)->Fire();
}

}  // namespace

bool EditorTimer::Start(void* window, Tick tick, void* user) noexcept {
    if (!window || window_) return false;
    tick_ = tick;
    user_ = user;
    if (!SetTimer(static_cast<HWND>(window), reinterpret_cast<UINT_PTR>(this), kPeriodMs, ::Tick)) return false;
    window_ = window;
    return true;
}

void EditorTimer::Stop() noexcept {
    if (window_) KillTimer(static_cast<HWND>(window_), reinterpret_cast<UINT_PTR>(this));
    window_ = nullptr;
}
#else
bool EditorTimer::Start(void*, Tick, void*) noexcept { return false; }
void EditorTimer::Stop() noexcept { window_ = nullptr; }
#endif
