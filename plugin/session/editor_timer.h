// A timer of the window system's on the editor's own window, for a host
// that idles the editor no other way: the host's message loop delivers it
// on its user-interface thread (no thread of ours). Windows has one; X11
// has none, and there the editor needs the host's timer or run loop.
#pragma once

class EditorTimer {
public:
    // How often the editor is idled: the panel's redraw pacing asks for its
    // frames at about this rate; hosts may slow it down.
    static constexpr unsigned kPeriodMs = 16;
#ifdef _WIN32
    static constexpr bool kAvailable = true;
#else
    static constexpr bool kAvailable = false;
#endif
    using Tick = void (*)(void* user);

    EditorTimer() = default;
    ~EditorTimer() { Stop(); }
    EditorTimer(const EditorTimer&) = delete;
    EditorTimer& operator=(const EditorTimer&) = delete;

    // [ui thread] Calls tick(user) every kPeriodMs from the window's
    // messages until stopped; false when it cannot (no such timer here, no
    // window, or one running already).
    bool Start(void* window, Tick tick, void* user) noexcept;
    // [ui thread] Stops it, before the window goes; nothing when stopped.
    void Stop() noexcept;
    bool Running() const noexcept { return window_ != nullptr; }

    // [ui thread] What each tick of the window's timer calls.
    void Fire() const noexcept {
        if (tick_) tick_(user_);
    }

private:
    void* window_ = nullptr;
    Tick tick_ = nullptr;
    void* user_ = nullptr;
};
