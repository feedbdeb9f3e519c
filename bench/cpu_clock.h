// The calling thread's processor time, for timings that other processes on
// a busy machine should not inflate; wall time where there is no such clock.
#pragma once

#include <chrono>
#include <ctime>

namespace bench {

inline double ThreadSeconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#else
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

}  // namespace bench
