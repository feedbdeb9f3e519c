// The signals that would end the tool ask the work to stop instead: a
// hang-up (a closed terminal or a dropped remote session), Ctrl-C, Ctrl-\,
// a termination request, a closed pipe, an alarm and the user signals. The
// handler only records the signal; workers look between blocks and remove
// their temporary files, and the tool exits with 128 + the signal. A write
// beyond the file size limit fails as a write error rather than ending the
// tool.
#pragma once

#include <string>

namespace render {

void InstallStopHandlers();
bool StopRequested();
// The signal that asked to stop, or 0.
int StopSignal();
// "SIGHUP" and the like.
std::string SignalName(int signal);

}  // namespace render
