#include "plugin/clap/window_timer.h"

// X11 has no timer of its own: the host's is required.
bool WindowTimerAvailable() { return false; }
bool StartWindowTimer(ClapInstance&, void*, unsigned) { return false; }
void StopWindowTimer(ClapInstance&, void*) {}
