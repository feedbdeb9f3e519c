// The plug-in record's functions: life cycle, processing and extensions.
// Each recovers its instance and checks it first; a call in a state or on
// a thread the interface does not allow gets the neutral answer.
#include "plugin/clap/clap_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "plugin/clap/clap_instance.h"
#include "plugin/clap/clap_presets.h"
#include "plugin/clap/clap_time.h"
#include "plugin/session/block_time.h"
#include "plugin/session/settled_silence.h"
#include "plugin/session/timed_points.h"

namespace {

template <class T>
const T* HostExtension(const clap_host_t* host, const char* id) {
    return host->get_extension ? static_cast<const T*>(host->get_extension(host, id)) : nullptr;
}

// [main thread] Looks up the host's extensions; the preamp exists already.
bool Init(const clap_plugin_t* plugin) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || instance->initialised) return false;
    const clap_host_t* host = instance->host;
    instance->ext.threadCheck = HostExtension<clap_host_thread_check_t>(host, CLAP_EXT_THREAD_CHECK);
    instance->ext.params = HostExtension<clap_host_params_t>(host, CLAP_EXT_PARAMS);
    instance->ext.state = HostExtension<clap_host_state_t>(host, CLAP_EXT_STATE);
    instance->ext.latency = HostExtension<clap_host_latency_t>(host, CLAP_EXT_LATENCY);
    instance->ext.gui = HostExtension<clap_host_gui_t>(host, CLAP_EXT_GUI);
    instance->ext.timer = HostExtension<clap_host_timer_support_t>(host, CLAP_EXT_TIMER_SUPPORT);
    instance->ext.fd = HostExtension<clap_host_posix_fd_support_t>(host, CLAP_EXT_POSIX_FD_SUPPORT);
    instance->ext.presetLoad = HostExtension<clap_host_preset_load_t>(host, CLAP_EXT_PRESET_LOAD);
    if (!instance->ext.presetLoad)
        instance->ext.presetLoad = HostExtension<clap_host_preset_load_t>(host, CLAP_EXT_PRESET_LOAD_COMPAT);
    instance->initialised = true;
    return true;
}

void StopProcessingNow(ClapInstance& instance) {
    if (instance.processing.exchange(false, std::memory_order_acq_rel)) instance.preamp.Dispatch(effStopProcess);
}

// The VST suspend; the preamp keeps its settings.
void DeactivateNow(ClapInstance& instance) {
    StopProcessingNow(instance);
    if (instance.active.exchange(false, std::memory_order_acq_rel)) instance.preamp.Deactivate();
}

// [main thread, inactive] Closes the editor and the preamp and frees the
// instance (also for a host that destroys it active).
void Destroy(const clap_plugin_t* plugin) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance) return;
    DestroyGui(*instance);
    DeactivateNow(*instance);
    instance->preamp.Close();
    delete instance;
}

// [main thread] The rate and the largest block, then the VST resume: the
// filters start from silence. Activating an active instance first
// deactivates it, so the new rate holds.
bool Activate(const clap_plugin_t* plugin, double rate, std::uint32_t, std::uint32_t maxFrames) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || !instance->preamp.record() || !OnMainThread(*instance)) return false;
    if (!std::isfinite(rate) || rate <= 0 || rate > std::numeric_limits<float>::max()) return false;
    DeactivateNow(*instance);
    constexpr std::uint32_t kLargest = std::numeric_limits<VstInt32>::max();
    instance->preamp.Configure(static_cast<float>(rate),
                               static_cast<VstInt32>(std::clamp<std::uint32_t>(maxFrames, 1, kLargest)));
    instance->preamp.Activate();
    instance->sampleRate = rate;
    instance->silence.restart();
    instance->active.store(true, std::memory_order_release);
    return true;
}

// [main thread] Nothing for an inactive instance.
void Deactivate(const clap_plugin_t* plugin) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || !OnMainThread(*instance)) return;
    DeactivateNow(*instance);
}

// [audio thread, active] False while inactive; true again while processing.
bool StartProcessing(const clap_plugin_t* plugin) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || !instance->active.load(std::memory_order_acquire) || !OnAudioThread(*instance)) return false;
    if (!instance->processing.exchange(true, std::memory_order_acq_rel)) instance->preamp.Dispatch(effStartProcess);
    return true;
}

// [audio thread] Nothing unless processing.
void StopProcessing(const clap_plugin_t* plugin) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || !OnAudioThread(*instance)) return;
    StopProcessingNow(*instance);
}

// [audio thread, active] The signal starts over as at a VST host's suspend
// and resume: the filters that start from silence there do here, and the
// settings stay.
void Reset(const clap_plugin_t* plugin) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || !instance->active.load(std::memory_order_acquire) || !OnAudioThread(*instance)) return;
    instance->preamp.Restart();
}

// The first two channels of a port, both in the precision given; false when
// the host gave fewer, or none.
template <class Sample>
bool Channels(const clap_audio_buffer_t& buffer, Sample** const data, Sample* (&channels)[2]) {
    if (!data || buffer.channel_count < 2 || !data[0] || !data[1]) return false;
    channels[0] = data[0];
    channels[1] = data[1];
    return true;
}

template <class Sample>
bool Constant(const Sample* samples, std::uint32_t frames) {
    return std::all_of(samples, samples + frames, [first = samples[0]](Sample s) { return s == first; });
}

// The host's events as timed points: every event, in the list's order,
// at its frame (a later frame than the block has counts as the block's
// end); the parameter values among them are set.
class EventPoints {
public:
    EventPoints(ClapInstance& instance, const clap_input_events_t* events, std::uint32_t frames)
        : instance_(instance), events_(events), frames_(frames),
          count_(events && events->size && events->get ? events->size(events) : 0) {}

    bool Next(std::int32_t, std::int32_t& frame) noexcept {
        for (; next_ < count_; ++next_) {
            if ((event_ = events_->get(events_, next_))) {
                frame = static_cast<std::int32_t>(std::min(event_->time, frames_));
                return true;
            }
        }
        return false;
    }
    void Apply() noexcept {
        ApplyEvent(instance_, *event_);
        ++next_;
    }

private:
    ClapInstance& instance_;
    const clap_input_events_t* events_;
    std::uint32_t frames_;
    std::uint32_t count_;
    std::uint32_t next_ = 0;
    const clap_event_header_t* event_ = nullptr;
};

template <class Sample>
void ProcessRuns(ClapInstance& instance, const clap_process_t& process, Sample* (&in)[2], Sample* (&out)[2]) {
    EventPoints points(instance, process.in_events, process.frames_count);
    RunBetweenPoints(static_cast<std::int32_t>(process.frames_count), points, [&](std::int32_t from, std::int32_t count) {
        Sample* inputs[2] = {in[0] + from, in[1] + from};
        Sample* outputs[2] = {out[0] + from, out[1] + from};
        instance.preamp.Process(inputs, outputs, count);
    });
}

// An input the host flags as constant zero, or whose samples are all zero.
template <class Sample>
bool SilentInput(const clap_audio_buffer_t& buffer, Sample* const (&in)[2], std::uint32_t frames) {
    for (int c = 0; c < 2; ++c) {
        const bool constant = (buffer.constant_mask >> c) & 1;
        if (constant ? in[c][0] != 0 : !ZeroSamples(in[c], frames))
            return false;
    }
    return true;
}

template <class Sample>
clap_process_status ProcessAudio(ClapInstance& instance, const clap_process_t& process, Sample** inData,
                                 Sample** outData) {
    Sample* in[2];
    Sample* out[2];
    clap_audio_buffer_t& output = process.audio_outputs[0];
    if (!Channels(process.audio_inputs[0], inData, in) || !Channels(output, outData, out)) {
        ApplyEvents(instance, process.in_events);
        return CLAP_PROCESS_ERROR;
    }
    const std::uint32_t frames = process.frames_count;
    const bool silentInput = frames > 0 && SilentInput(process.audio_inputs[0], in, frames);
    ProcessRuns(instance, process, in, out);
    // A constant output channel (settled silence) is flagged so. Once the
    // silence has settled (plugin/session/settled_silence.h) the host may put the
    // plug-in to sleep until the next event or sound.
    output.constant_mask = 0;
    bool quiet = silentInput;
    for (int c = 0; c < 2; ++c) {
        if (frames > 0 && Constant(out[c], frames)) output.constant_mask |= std::uint64_t{1} << c;
        quiet = quiet && QuietSamples(out[c], frames);
    }
    instance.silence.count(quiet, frames);
    return instance.silence.settled(instance.sampleRate) ? CLAP_PROCESS_SLEEP : CLAP_PROCESS_CONTINUE;
}

// [audio thread, active] 32-bit or 64-bit samples, as the host gives them
// (inputs and outputs alike). Buffers the ports do not describe: the events
// still apply, and the output is refused.
clap_process_status Process(const clap_plugin_t* plugin, const clap_process_t* process) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || !process || !instance->preamp.record() || !instance->active.load(std::memory_order_acquire) ||
        !OnAudioThread(*instance))
        return CLAP_PROCESS_ERROR;
    EmitEdits(*instance, process->out_events);
    VstTimeInfo info{};
    const BlockTime time(
        clap_time::FromTransport(process->transport, instance->sampleRate, process->steady_time, info) ? &info : nullptr);
    const bool ports = process->audio_inputs && process->audio_outputs && process->audio_inputs_count >= 1 &&
                       process->audio_outputs_count >= 1;
    if (ports && process->frames_count <= static_cast<std::uint32_t>(std::numeric_limits<VstInt32>::max())) {
        const clap_audio_buffer_t& input = process->audio_inputs[0];
        const clap_audio_buffer_t& output = process->audio_outputs[0];
        if (input.data32 && output.data32) return ProcessAudio(*instance, *process, input.data32, output.data32);
        if (input.data64 && output.data64) return ProcessAudio(*instance, *process, input.data64, output.data64);
    }
    ApplyEvents(*instance, process->in_events);
    return CLAP_PROCESS_ERROR;
}

const void* GetExtension(const clap_plugin_t* plugin, const char* id) {
    if (!InstanceOf(plugin) || !id) return nullptr;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kClapParams;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &kClapState;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &kClapLatency;
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &kClapAudioPorts;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &kClapGui;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kClapTimer;
    if (std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0 || std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT) == 0)
        return &kClapPresetLoad;
#ifndef _WIN32
    if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return &kClapFd;
#endif
    return nullptr;
}

// [main thread] What the host was asked to call back for.
void OnMainThreadCallback(const clap_plugin_t* plugin) {
    ClapInstance* instance = InstanceOf(plugin);
    if (instance && OnMainThread(*instance)) AnnounceChanges(*instance);
}

}  // namespace

bool OnMainThread(const ClapInstance& instance) {
    const clap_host_thread_check_t* check = instance.ext.threadCheck;
    return !check || !check->is_main_thread || check->is_main_thread(instance.host);
}

bool OnAudioThread(const ClapInstance& instance) {
    const clap_host_thread_check_t* check = instance.ext.threadCheck;
    return !check || !check->is_audio_thread || check->is_audio_thread(instance.host);
}

const clap_plugin_t* CreateClapPlugin(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor) {
    if (!host || !descriptor) return nullptr;
    auto* instance = new (std::nothrow) ClapInstance();
    if (!instance) return nullptr;
    instance->host = host;
    if (!instance->preamp.Open(instance, PreampSession::kInitialRate, PreampSession::kNominalBlock)) {
        delete instance;
        return nullptr;
    }
    clap_plugin_t& plugin = instance->plugin;
    plugin.desc = descriptor;
    plugin.plugin_data = instance;
    plugin.init = Init;
    plugin.destroy = Destroy;
    plugin.activate = Activate;
    plugin.deactivate = Deactivate;
    plugin.start_processing = StartProcessing;
    plugin.stop_processing = StopProcessing;
    plugin.reset = Reset;
    plugin.process = Process;
    plugin.get_extension = GetExtension;
    plugin.on_main_thread = OnMainThreadCallback;
    return &plugin;
}
