// A test host's top-level window and message loop, for the Win32 window
// tests (run under Wine with a virtual display).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <functional>
#include <thread>

namespace window_testing {

// A visible top-level window of 800 x 400 with the default behaviour.
inline HWND CreateHostWindow() {
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "BrumholdTestHost";
        return RegisterClassA(&windowClass) != 0;
    }();
    if (!registered) return nullptr;
    HWND window = CreateWindowExA(0, "BrumholdTestHost", "test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 30, 800,
                                  400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window) UpdateWindow(window);
    return window;
}

// Dispatches every queued message of this thread, as a host's loop does.
inline void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Runs the message loop and step until done holds, for at most two seconds.
inline bool PumpUntil(const std::function<void()>& step, const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
        PumpMessages();
        step();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

inline LPARAM Position(int x, int y) {
    return static_cast<LPARAM>(static_cast<std::uint16_t>(x) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
}

// The colour shown at (x, y) of a window as 0xRRGGBB.
inline std::uint32_t ShownPixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    if (colour == CLR_INVALID) return 0xFFFFFFFFu;
    return std::uint32_t{GetRValue(colour)} << 16 | std::uint32_t{GetGValue(colour)} << 8 | GetBValue(colour);
}

}  // namespace window_testing
