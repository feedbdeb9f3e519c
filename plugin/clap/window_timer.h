// The idle timer for a host that offers none: a timer of the window
// system's on the editor's own window, which the host's message loop
// delivers on its main thread (no thread of ours). Windows has one; on
// Linux the editor needs the host's timer.
#pragma once

struct ClapInstance;

// Whether this system has such a timer.
bool WindowTimerAvailable();
// [main thread] Starts idling the instance's editor every periodMs from
// the window's messages; false when it cannot.
bool StartWindowTimer(ClapInstance& instance, void* window, unsigned periodMs);
// [main thread] Stops it (before the window goes).
void StopWindowTimer(ClapInstance& instance, void* window);
