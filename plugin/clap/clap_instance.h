// One CLAP instance: the plug-in record the host holds, the preamp session
// (plugin/session) whose events it answers, the host's extensions and what
// crosses between the host's threads.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "effect/controls.h"
#include "platform/clap/clap.h"
#include "platform/vst/aeffectx.h"
#include "plugin/clap/edit_queue.h"
#include "plugin/session/editor_timer.h"
#include "plugin/session/preamp_session.h"
#include "plugin/session/settled_silence.h"

struct ClapHostExtensions {
    const clap_host_params_t* params = nullptr;
    const clap_host_state_t* state = nullptr;
    const clap_host_latency_t* latency = nullptr;
    const clap_host_gui_t* gui = nullptr;
    const clap_host_timer_support_t* timer = nullptr;
    const clap_host_posix_fd_support_t* fd = nullptr;
    const clap_host_thread_check_t* threadCheck = nullptr;
    const clap_host_preset_load_t* presetLoad = nullptr;
};

// The editor's window and how the host drives it (user-interface thread).
struct ClapGuiState {
    bool created = false;  // gui.create() succeeded, gui.destroy() not yet called
    bool open = false;     // the window exists inside the host's parent
    bool timerRegistered = false;  // the host's timer
    clap_id timer = CLAP_INVALID_ID;
    int fd = -1;  // the window's event descriptor while the host watches it
};

// The preset the host last heard of as loaded (main thread).
struct ClapPresetInUse {
    bool known = false;
    bool factory = false;
    std::string name;
};

// The preamp's requests are answered for the CLAP host (clap_wrapper_host.cpp).
struct ClapInstance final : PreampEvents {
    clap_plugin_t plugin{};  // plugin.plugin_data is this instance
    const clap_host_t* host = nullptr;
    ClapHostExtensions ext;

    PreampSession preamp;  // closed before the instance goes

    std::atomic<bool> active{false};
    std::atomic<bool> processing{false};
    bool initialised = false;
    double sampleRate = 44100;  // the rate of the last activation
    SettledSilence silence;     // [audio thread]

    // The editor's edits for the host (ui thread to the event taker).
    EditQueue edits;
    // Set by the ui thread when an edit found the queue full and was
    // dropped; the taker then, once the queue is empty, sends every
    // parameter's value as it is, so the host ends with the values in force.
    std::atomic<bool> editsDropped{false};
    std::size_t resendNext = kControls.size();  // [the taker] the next value to resend; none at the end
    // Set where the wrapper asks for a display refresh (any thread), acted
    // on from the main thread.
    std::atomic<bool> refreshAsked{false};

    ClapGuiState gui;
    EditorTimer windowTimer;  // the window's own timer, without the host's
    ClapPresetInUse presetInUse;

    // [ui thread] The editor's edits, queued for the host.
    bool editBegin(std::int32_t index) override;
    bool editValue(std::int32_t index) override;
    bool editEnd(std::int32_t index) override;
    void latencyChanged() override;      // [any thread]
    bool displayChanged() override;      // [any thread]
    bool resizeWindow(std::int32_t width, std::int32_t height) override;  // [ui thread]
};

inline ClapInstance* InstanceOf(const clap_plugin_t* plugin) {
    return plugin ? static_cast<ClapInstance*>(plugin->plugin_data) : nullptr;
}

// The host's thread checks, where it offers them; true where it does not.
bool OnMainThread(const ClapInstance& instance);
bool OnAudioThread(const ClapInstance& instance);

// The values of the parameters, in the order of kControls.
using ControlValues = std::array<double, kControls.size()>;
ControlValues CurrentValues(const ClapInstance& instance);
// [main thread] After a change the plug-in made itself (a preset loaded
// without the editor): each parameter whose value is no longer the one in
// `before` goes to the host as a gesture with its new value, as an editor
// edit does, and the host's state is marked changed.
void QueueChanges(ClapInstance& instance, const ControlValues& before);
// [main thread] Passes on a display refresh the wrapper asked for since the
// last call, as a parameter rescan.
void AnnounceChanges(ClapInstance& instance);

// Parameters (clap_params.cpp).
extern const clap_plugin_params_t kClapParams;
// [audio thread, or the flush's thread] Applies one input event (a
// parameter value; others are ignored).
void ApplyEvent(ClapInstance& instance, const clap_event_header_t& event);
// [audio thread, or the flush's thread] Applies every event of a list, in
// order, without audio (a flush, or buffers the host got wrong).
void ApplyEvents(ClapInstance& instance, const clap_input_events_t* events);
// [audio thread, or the flush's thread] Hands the editor's queued edits to
// the host, in order, as far as its list takes them, then the values to
// resend after dropped edits.
void EmitEdits(ClapInstance& instance, const clap_output_events_t* out);

// The other extensions (clap_state.cpp, clap_gui.cpp).
extern const clap_plugin_state_t kClapState;
extern const clap_plugin_latency_t kClapLatency;
extern const clap_plugin_audio_ports_t kClapAudioPorts;
extern const clap_plugin_gui_t kClapGui;
extern const clap_plugin_timer_support_t kClapTimer;
extern const clap_plugin_posix_fd_support_t kClapFd;
// [main thread] After the editor's idle work: a preset the player chose in
// the editor (its preset bar) is told to the host's preset-load extension
// as loaded, once, so the host's browser shows it.
void AnnouncePresetChoice(ClapInstance& instance);
// [main thread] The editor's idle work, from whichever timer or
// descriptor drives it, then the preset choice above.
void IdleEditor(ClapInstance& instance);
// [main thread] Closes an open editor and lets the host's timer and
// descriptor go (also when the instance is destroyed with it open).
void DestroyGui(ClapInstance& instance);
