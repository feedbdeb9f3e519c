#include "host/render/stop_signal.h"

#include <atomic>
#include <csignal>

namespace render {

namespace {

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void OnStopSignal(int signal) { stopSignal.store(signal, std::memory_order_relaxed); }

}  // namespace

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return stopSignal.load(std::memory_order_relaxed) != 0; }

int StopSignal() { return stopSignal.load(std::memory_order_relaxed); }

}  // namespace render
