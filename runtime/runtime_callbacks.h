// The runtime's side of the callback table: 29 functions that find the
// runtime object through the wrapper and run its operations.
#pragma once

#include "plugin/callbacks.h"

// A table with every runtime function stored; the key slots stay null.
THostexCallbacks RuntimeCallbacks();
