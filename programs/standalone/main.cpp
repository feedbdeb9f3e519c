// brumhold-standalone: the preamp as a JACK client, for practice and live
// rigs. Exit status: 0 after a quit (a signal, the window closed or its
// display gone), 1 when there is no server, the server goes away, the
// preamp cannot run or its settings could not be saved at the end, 2 for a
// wrong command line (a --cabinet file that cannot be used among them).
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "programs/standalone/editor_window.h"
#include "programs/standalone/effect_host.h"
#include "programs/standalone/footswitch.h"
#include "programs/standalone/jack_client.h"
#include "programs/render/preset_names.h"
#include "programs/standalone/options.h"
#include "programs/standalone/startup_cabinet.h"
#include "programs/standalone/startup_state.h"
#include "programs/standalone/state_store.h"
#include "programs/standalone/xrun_report.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kProgram[] = "brumhold-standalone";
constexpr auto kTick = 20ms;
constexpr auto kPollEvery = 500ms;   // how often the parameters are compared
constexpr auto kSaveAfter = 1000ms;  // quiet time after a change before saving

// Ctrl-C, a kill, a closed terminal (SIGHUP) and SIGQUIT all save and quit.
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<bool> quit{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnSignal(int) { quit.store(true); }

const sigset_t& QuitSignals() {
    static const sigset_t signals = [] {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : kQuitSignals) sigaddset(&set, signal);
        return set;
    }();
    return signals;
}

void Say(const std::string& line) { std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str()); }

// Saves the state; returns whether it was saved. A failure is said once
// for each reason, however often the saves after it fail the same way.
bool Save(const standalone::StateStore& store, standalone::EffectHost& effect, std::string& failure) {
    try {
        store.Save(effect.State(), effect.Note());
        failure.clear();
        return true;
    } catch (const std::exception& error) {
        if (failure != error.what()) {
            failure = error.what();
            Say("the settings were not saved to " + store.Path() + ": " + failure);
        }
        return false;
    }
}

// What the program saves when the display goes: X lets no call return once
// the connection is broken, so the saving and quitting happen right there.
struct Running {
    const standalone::StateStore* store = nullptr;
    standalone::EffectHost* effect = nullptr;
    standalone::JackClient* client = nullptr;
    std::string* saveFailure = nullptr;
    standalone::XrunReport* xruns = nullptr;
};
Running running;  // main thread only

[[noreturn]] void DisplayLost() {
    Say("the connection to the display is lost: saving and quitting");
    if (auto line = running.xruns ? running.xruns->Total() : std::nullopt) Say(*line);
    bool saved = !running.store || Save(*running.store, *running.effect, *running.saveFailure);
    if (running.client) running.client->Close();
    std::fflush(nullptr);
    std::_Exit(saved ? 0 : 1);
}

int Run(const standalone::Options& options) {
    standalone::EffectHost effect;
    // A preset is read and checked before the program joins the server, and
    // loaded over the saved state, which gives the rig.
    std::optional<standalone::StartupPreset> preset;
    if (options.preset) preset = standalone::ReadPreset(effect, *options.preset);
    // So is a cabinet file, loaded over both.
    std::optional<standalone::StartupCabinet> cabinet;
    if (options.cabinet) {
        std::vector<std::string> notes;
        cabinet = standalone::ReadCabinet(*options.cabinet, notes);
        for (const auto& note : notes) Say(note);
    }

    // Each instance keeps the state of its own client name.
    standalone::Footswitch footswitch(options.footswitch);
    standalone::JackClient client(standalone::kClientName, effect,
                                  options.footswitch.enabled ? &footswitch : nullptr);
    const standalone::StateStore store(standalone::StatePath(client.Name()));
    if (client.Name() != standalone::kClientName)
        Say(std::string("the JACK client name ") + standalone::kClientName + " is taken: running as " + client.Name() +
            ", with the settings in " + store.Path());
    std::vector<std::string> messages;
    standalone::RestoreSaved(effect, store, messages, !preset);
    if (preset) standalone::ApplyPreset(effect, *preset);
    if (cabinet) standalone::ApplyCabinet(effect, *cabinet);
    client.Start(options.connections, messages);
    for (const auto& message : messages) Say(message);
    messages.clear();
    std::string saveFailure;  // why the last save failed; empty after one that worked
    standalone::XrunReport xrunReport;
    running = {&store, &effect, &client, &saveFailure, &xrunReport};
    // The signals held back while the client started (a signal in the
    // middle of a request to the server breaks it) arrive now, on this
    // thread only: JACK's threads keep them blocked.
    pthread_sigmask(SIG_UNBLOCK, &QuitSignals(), nullptr);

    std::unique_ptr<standalone::EditorWindow> window;
    if (!options.headless) {
        // A second instance's window shows the name it runs under.
        std::string title = "Brumhold";
        if (client.Name() != standalone::kClientName) title += " (" + client.Name() + ")";
        window = standalone::EditorWindow::Open(effect, title, &DisplayLost);
        if (!window) Say("no display: running without a window");
    }

    auto parameters = effect.Parameters();
    auto nextPoll = Clock::now() + kPollEvery;
    bool changed = false;  // a change not saved yet, due at saveAt
    Clock::time_point saveAt = nextPoll;
    int status = 0;
    while (!quit.load()) {
        long xruns = 0;
        if (!client.Service(xruns)) {
            std::string reason = client.ShutdownReason();
            Say("the JACK server has gone away" + (reason.empty() ? std::string() : " (" + reason + ")"));
            status = 1;
            break;
        }
        auto now = Clock::now();
        if (auto line = xrunReport.Add(xruns, now)) Say(*line);
        footswitch.Act(effect, messages);
        for (const auto& message : messages) Say(message);
        messages.clear();
        if (window && !window->Pump()) break;
        if (now >= nextPoll) {
            nextPoll = now + kPollEvery;
            auto current = effect.Parameters();
            if (current != parameters) {
                parameters = std::move(current);
                changed = true;
                saveAt = now + kSaveAfter;
            }
        }
        if (changed && now >= saveAt) {
            Save(store, effect, saveFailure);
            changed = false;
        }
        std::this_thread::sleep_for(kTick);
    }
    window.reset();
    running = {};
    if (auto line = xrunReport.Total()) Say(*line);
    if (!Save(store, effect, saveFailure) && status == 0) status = 1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    standalone::Options options;
    try {
        options = standalone::ParseOptions(argc, argv);
    } catch (const std::exception& error) {
        Say(error.what());
        std::fputs(standalone::Usage(), stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(standalone::Usage(), stdout);
        return 0;
    }
    if (options.listPresets) {
        std::fputs(render::PresetListText().c_str(), stdout);
        return 0;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    pthread_sigmask(SIG_BLOCK, &QuitSignals(), nullptr);
    for (int signal : kQuitSignals) sigaction(signal, &action, nullptr);
    // A display or server that goes away is noticed as a failed call, not
    // as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return Run(options);
    } catch (const standalone::CabinetRefused& error) {
        Say(error.what());
        return 2;
    } catch (const std::exception& error) {
        Say(error.what());
    } catch (...) {
        Say("an unexpected error");
    }
    return 1;
}
