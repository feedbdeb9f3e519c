// What a loaded plug-in asks of the system while its audio path runs. An
// executable built with audio_path_hooks.cpp (and its symbols exported)
// has its own allocator and mutex lock functions, so a module it loads
// binds to them; they count the calls this thread makes while `armed`,
// which a test sets around the plug-in's own calls only, and keep the
// stack of the first one counted.
#pragma once

#include <cstdio>

namespace audio_path_hooks {

inline thread_local bool armed = false;
inline int allocatorCalls = 0;  // touched only by the armed thread
inline int lockCalls = 0;
inline void* firstStack[32];  // where the first counted call came from
inline int firstDepth = 0;

// Before anything is armed: resolves the real lock functions and loads the
// unwinder, which may allocate on first use.
void Prepare();

// The counts back to zero and the first stack forgotten.
inline void Reset() { allocatorCalls = lockCalls = firstDepth = 0; }

// Where the first counted call came from, on standard error.
void PrintFirstCall();

}  // namespace audio_path_hooks
