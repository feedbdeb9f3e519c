/*
 * Turns signals into a flag that working code polls. InstallStopHandlers has to run first; from
 * then on OnStopSignal stores the signal's number in stopSignal, which StopRequested and
 * StopSignal read. Nothing here resets it, so a stop request stays.
 */
#include "programs/render/stop_signal.h"

#include <atomic>
#include <csignal>

namespace render {

namespace {

struct NamedSignal {
    int number;
    const char* name;
};
constexpr NamedSignal kStopSignals[] = {{SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},
                                        {SIGTERM, "SIGTERM"}, {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},
                                        {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}};

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void OnStopSignal(int signal) {
    // The exchange succeeds while the value is 0, so the first signal is kept: SIGTERM after
    // SIGINT still reports SIGINT.
    int none = 0;
    stopSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
}

}  // namespace

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // Without SA_RESTART a signal could make a blocking read or write fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const NamedSignal& stop : kStopSignals) sigaction(stop.number, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

bool StopRequested() { return stopSignal.load(std::memory_order_relaxed) != 0; }

int StopSignal() { return stopSignal.load(std::memory_order_relaxed); }

std::string SignalName(int signal) {
    for (const NamedSignal& stop : kStopSignals)
        if (stop.number == signal) return stop.name;
    return "signal " + std::to_string(signal);
}

}  // namespace render
