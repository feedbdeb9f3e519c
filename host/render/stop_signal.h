// SIGINT and SIGTERM ask the work to stop: the handler only records the
// signal; workers look between blocks and clean up after themselves.
#pragma once

namespace render {

void InstallStopHandlers();
bool StopRequested();
// The signal that asked to stop, or 0.
int StopSignal();

}  // namespace render
