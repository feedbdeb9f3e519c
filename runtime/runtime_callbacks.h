// The runtime's side of the callback table: functions, one per slot, that find the
// runtime object through the wrapper and run its operations.
#pragma once

#include "plugin/callbacks.h"

// A table with every runtime function stored; the raw key slots stay null
// (keys reach the runtime through cbEditorKeyDown).
THostexCallbacks RuntimeCallbacks();
