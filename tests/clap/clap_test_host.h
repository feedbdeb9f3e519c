// A small CLAP host for the tests: loads brumhold.clap by path as hosts do
// (clap_entry, init, the plug-in factory), makes instances with a host
// record of its own that offers the params, state, latency, gui, timer,
// descriptor, thread-check and preset-load extensions (params optional, as
// some hosts lack it), counts what the plug-in asks of it, and drives the instance: activation, processing with event lists,
// flushes and state streams.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "platform/clap/clap.h"

namespace claptest {

// The module, loaded once per test program and initialised as a host does.
class ClapModule {
public:
    static ClapModule& Shared() {
        static ClapModule module(BRUMHOLD_CLAP_PATH);
        return module;
    }
    const clap_plugin_entry_t* Entry() const { return entry_; }
    const clap_plugin_factory_t* Factory() const { return factory_; }

private:
    explicit ClapModule(const char* path) {
#ifdef _WIN32
        HMODULE library = LoadLibraryA(path);
        if (!library) return;
        entry_ = reinterpret_cast<const clap_plugin_entry_t*>(GetProcAddress(library, "clap_entry"));
#else
        void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library) return;
        entry_ = static_cast<const clap_plugin_entry_t*>(dlsym(library, "clap_entry"));
#endif
        if (!entry_ || !entry_->init || !entry_->init(path)) {
            entry_ = nullptr;
            return;
        }
        factory_ = static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    }
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_factory_t* factory_ = nullptr;
};

// An event the plug-in sent.
struct SentEvent {
    std::uint16_t type = 0;
    clap_id param = 0;
    double value = 0;
    bool operator==(const SentEvent&) const = default;
};

// Parameter values as a host sends them, each at its frame.
class InputEvents {
public:
    void Value(clap_id param, double value, std::uint32_t time = 0) {
        clap_event_param_value_t event{};
        event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        event.param_id = param;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        values_.push_back(event);
    }
    const clap_input_events_t* List() {
        list_ = {this, Size, Get};
        return &list_;
    }

private:
    static std::uint32_t Size(const clap_input_events_t* list) {
        return static_cast<std::uint32_t>(static_cast<InputEvents*>(list->ctx)->values_.size());
    }
    static const clap_event_header_t* Get(const clap_input_events_t* list, std::uint32_t index) {
        auto& values = static_cast<InputEvents*>(list->ctx)->values_;
        return index < values.size() ? &values[index].header : nullptr;
    }
    std::vector<clap_event_param_value_t> values_;
    clap_input_events_t list_{};
};

class OutputEvents {
public:
    const clap_output_events_t* List() {
        list_ = {this, TryPush};
        return &list_;
    }
    std::vector<SentEvent> events;
    std::size_t room = 1u << 20;  // events taken before the list refuses

private:
    static bool TryPush(const clap_output_events_t* list, const clap_event_header_t* event) {
        auto* self = static_cast<OutputEvents*>(list->ctx);
        if (!event || self->events.size() >= self->room) return false;
        SentEvent sent;
        sent.type = event->type;
        if (event->type == CLAP_EVENT_PARAM_VALUE) {
            const auto* value = reinterpret_cast<const clap_event_param_value_t*>(event);
            sent.param = value->param_id;
            sent.value = value->value;
        } else if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == CLAP_EVENT_PARAM_GESTURE_END) {
            sent.param = reinterpret_cast<const clap_event_param_gesture_t*>(event)->param_id;
        }
        self->events.push_back(sent);
        return true;
    }
    clap_output_events_t list_{};
};

// Output and input streams over bytes, taking or giving at most `chunk`
// bytes per call; a stream may fail after `failAfter` bytes.
struct ByteStreams {
    std::vector<unsigned char> bytes;
    std::size_t chunk = 1u << 20;
    std::size_t failAfter = SIZE_MAX;
    std::size_t position = 0;

    const clap_ostream_t* Out() {
        out_ = {this, Write};
        return &out_;
    }
    const clap_istream_t* In() {
        position = 0;
        in_ = {this, Read};
        return &in_;
    }

private:
    static std::int64_t Write(const clap_ostream_t* stream, const void* data, std::uint64_t size) {
        auto* self = static_cast<ByteStreams*>(stream->ctx);
        if (self->bytes.size() >= self->failAfter) return -1;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, self->chunk));
        const auto* from = static_cast<const unsigned char*>(data);
        self->bytes.insert(self->bytes.end(), from, from + n);
        return static_cast<std::int64_t>(n);
    }
    static std::int64_t Read(const clap_istream_t* stream, void* data, std::uint64_t size) {
        auto* self = static_cast<ByteStreams*>(stream->ctx);
        if (self->position >= self->failAfter) return -1;
        const auto n = static_cast<std::size_t>(
            std::min<std::uint64_t>({size, self->chunk, self->bytes.size() - self->position}));
        if (n > 0) std::memcpy(data, self->bytes.data() + self->position, n);
        self->position += n;
        return static_cast<std::int64_t>(n);
    }
    clap_ostream_t out_{};
    clap_istream_t in_{};
};

// The host record and what the plug-in asked of it.
class TestHost {
public:
    explicit TestHost(bool withParams = true) : offerParams(withParams), mainThread_(std::this_thread::get_id()) {
        host_.clap_version = CLAP_VERSION;
        host_.host_data = this;
        host_.name = "brumhold clap tests";
        host_.vendor = "";
        host_.url = "";
        host_.version = "1";
        host_.get_extension = GetExtension;
        host_.request_restart = [](const clap_host_t* h) { Of(h).restarts++; };
        host_.request_process = [](const clap_host_t* h) { Of(h).processRequests++; };
        host_.request_callback = [](const clap_host_t* h) { Of(h).callbacks++; };
    }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;
    const clap_host_t* Host() const { return &host_; }

    // What the host answers (read when the plug-in is initialised).
    bool offerParams = true;
    bool offerTimer = true;
    bool offerFd = true;
    bool offerThreadCheck = true;
    bool claimMainThread = true;   // what is_main_thread says on the test's thread
    bool claimAudioThread = true;  // what is_audio_thread says
    // The preset-load extension: under its id, only under the draft id, or not.
    enum class PresetLoad { kCurrent, kDraft, kNone } presetLoad = PresetLoad::kCurrent;

    // What the plug-in asked.
    int restarts = 0, callbacks = 0, latencyChanges = 0, flushRequests = 0, rescans = 0, processRequests = 0,
        dirtyMarks = 0;
    std::uint32_t lastRescan = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
    std::map<clap_id, std::uint32_t> timers;  // id -> period
    std::vector<int> fds;
    clap_id nextTimer = 7;
    // What the preset-load extension was told: on_error or loaded, in order.
    struct PresetReport {
        bool error = false;
        std::uint32_t kind = 0;
        std::string location, key;  // "(null)" for a null pointer
        std::string message;  // empty for loaded
        bool operator==(const PresetReport&) const = default;
    };
    std::vector<PresetReport> presetReports;

private:
    static TestHost& Of(const clap_host_t* host) { return *static_cast<TestHost*>(host->host_data); }
    static const void* GetExtension(const clap_host_t* host, const char* id) {
        TestHost& self = Of(host);
        if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return self.offerParams ? &self.params_ : nullptr;
        if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &self.state_;
        if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &self.latency_;
        if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &self.gui_;
        if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return self.offerTimer ? &self.timer_ : nullptr;
        if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return self.offerFd ? &self.fd_ : nullptr;
        if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return self.offerThreadCheck ? &self.threads_ : nullptr;
        if (std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0)
            return self.presetLoad == PresetLoad::kCurrent ? &self.presetLoad_ : nullptr;
        if (std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT) == 0)
            return self.presetLoad != PresetLoad::kNone ? &self.presetLoad_ : nullptr;
        return nullptr;
    }
    clap_host_t host_{};
    std::thread::id mainThread_;
    static std::string Text(const char* text) { return text ? text : "(null)"; }
    clap_host_preset_load_t presetLoad_{
        [](const clap_host_t* h, std::uint32_t kind, const char* location, const char* key, std::int32_t,
           const char* message) {
            Of(h).presetReports.push_back({true, kind, Text(location), Text(key), Text(message)});
        },
        [](const clap_host_t* h, std::uint32_t kind, const char* location, const char* key) {
            Of(h).presetReports.push_back({false, kind, Text(location), Text(key), ""});
        }};
    clap_host_params_t params_{
        [](const clap_host_t* h, clap_param_rescan_flags flags) {
            Of(h).rescans++;
            Of(h).lastRescan = flags;
        },
        [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [](const clap_host_t* h) { Of(h).flushRequests++; }};
    clap_host_state_t state_{[](const clap_host_t* h) { Of(h).dirtyMarks++; }};
    clap_host_latency_t latency_{[](const clap_host_t* h) { Of(h).latencyChanges++; }};
    clap_host_gui_t gui_{[](const clap_host_t*) {},
                         [](const clap_host_t* h, std::uint32_t w, std::uint32_t height) {
                             Of(h).resizeRequests.push_back({w, height});
                             return true;
                         },
                         [](const clap_host_t*) { return false; }, [](const clap_host_t*) { return false; },
                         [](const clap_host_t*, bool) {}};
    clap_host_timer_support_t timer_{
        [](const clap_host_t* h, std::uint32_t period, clap_id* id) {
            *id = Of(h).nextTimer++;
            Of(h).timers[*id] = period;
            return true;
        },
        [](const clap_host_t* h, clap_id id) { return Of(h).timers.erase(id) == 1; }};
    clap_host_posix_fd_support_t fd_{
        [](const clap_host_t* h, int fd, clap_posix_fd_flags_t) {
            Of(h).fds.push_back(fd);
            return true;
        },
        [](const clap_host_t*, int, clap_posix_fd_flags_t) { return true; },
        [](const clap_host_t* h, int fd) {
            auto& watched = Of(h).fds;
            const auto found = std::find(watched.begin(), watched.end(), fd);
            if (found == watched.end()) return false;
            watched.erase(found);
            return true;
        }};
    clap_host_thread_check_t threads_{
        [](const clap_host_t* h) { return Of(h).claimMainThread && std::this_thread::get_id() == Of(h).mainThread_; },
        [](const clap_host_t* h) { return Of(h).claimAudioThread; }};
};

// One instance of the preamp, made and initialised; destroyed with the object.
class ClapPlugin {
public:
    explicit ClapPlugin(TestHost& host) : host_(host) {
        const clap_plugin_factory_t* factory = ClapModule::Shared().Factory();
        if (!factory) return;
        const clap_plugin_descriptor_t* descriptor = factory->get_plugin_descriptor(factory, 0);
        if (!descriptor) return;
        plugin_ = factory->create_plugin(factory, host.Host(), descriptor->id);
        if (plugin_ && !plugin_->init(plugin_)) {
            plugin_->destroy(plugin_);
            plugin_ = nullptr;
        }
    }
    ~ClapPlugin() {
        if (!plugin_) return;
        plugin_->deactivate(plugin_);
        plugin_->destroy(plugin_);
    }
    ClapPlugin(const ClapPlugin&) = delete;
    ClapPlugin& operator=(const ClapPlugin&) = delete;

    bool Ready() const { return plugin_ != nullptr; }
    const clap_plugin_t* Plugin() const { return plugin_; }
    template <class T>
    const T* Extension(const char* id) const {
        return static_cast<const T*>(plugin_->get_extension(plugin_, id));
    }
    const clap_plugin_params_t* Params() const { return Extension<clap_plugin_params_t>(CLAP_EXT_PARAMS); }
    const clap_plugin_state_t* State() const { return Extension<clap_plugin_state_t>(CLAP_EXT_STATE); }
    const clap_plugin_latency_t* Latency() const { return Extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY); }
    const clap_plugin_gui_t* Gui() const { return Extension<clap_plugin_gui_t>(CLAP_EXT_GUI); }
    const clap_plugin_preset_load_t* PresetLoad() const {
        return Extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    }
    // The state as the host saves it.
    std::vector<unsigned char> SavedState() const {
        ByteStreams saved;
        if (!State()->save(plugin_, saved.Out())) return {};
        return saved.bytes;
    }

    bool Activate(double rate = 48000, std::uint32_t maxFrames = 4096) {
        return plugin_->activate(plugin_, rate, 1, maxFrames) && plugin_->start_processing(plugin_);
    }
    void Deactivate() {
        plugin_->stop_processing(plugin_);
        plugin_->deactivate(plugin_);
    }

    double Value(clap_id id) const {
        double value = -12345;
        Params()->get_value(plugin_, id, &value);
        return value;
    }
    // Values set without audio (a flush), the events sent back collected.
    void Flush(InputEvents& in, OutputEvents* out = nullptr) {
        OutputEvents ignored;
        Params()->flush(plugin_, in.List(), (out ? out : &ignored)->List());
    }
    void Set(clap_id id, double value) {
        InputEvents in;
        in.Value(id, value);
        Flush(in);
    }

    // One process call over the given channels (32-bit), with events.
    clap_process_status Process(float* const* in, float* const* out, std::uint32_t frames, InputEvents* events = nullptr,
                                OutputEvents* sent = nullptr, std::uint64_t inputConstantMask = 0) {
        InputEvents none;
        OutputEvents ignored;
        clap_audio_buffer_t input{const_cast<float**>(in), nullptr, 2, 0, inputConstantMask};
        clap_audio_buffer_t output{const_cast<float**>(out), nullptr, 2, 0, 0};
        clap_process_t process{};
        process.steady_time = steady_;
        process.frames_count = frames;
        process.audio_inputs = &input;
        process.audio_outputs = &output;
        process.audio_inputs_count = 1;
        process.audio_outputs_count = 1;
        process.in_events = (events ? events : &none)->List();
        process.out_events = (sent ? sent : &ignored)->List();
        steady_ += frames;
        const clap_process_status status = plugin_->process(plugin_, &process);
        lastOutputMask = output.constant_mask;
        return status;
    }
    clap_process_status Process64(double* const* in, double* const* out, std::uint32_t frames) {
        InputEvents none;
        OutputEvents ignored;
        clap_audio_buffer_t input{nullptr, const_cast<double**>(in), 2, 0, 0};
        clap_audio_buffer_t output{nullptr, const_cast<double**>(out), 2, 0, 0};
        clap_process_t process{};
        process.steady_time = -1;
        process.frames_count = frames;
        process.audio_inputs = &input;
        process.audio_outputs = &output;
        process.audio_inputs_count = 1;
        process.audio_outputs_count = 1;
        process.in_events = none.List();
        process.out_events = ignored.List();
        return plugin_->process(plugin_, &process);
    }

    // Interleaved left then right per frame, in blocks of `block` frames.
    std::vector<float> Run(const std::vector<float>& left, const std::vector<float>& right, std::size_t block) {
        std::vector<float> out;
        std::vector<float> in0(block), in1(block), out0(block), out1(block);
        for (std::size_t start = 0; start < left.size(); start += block) {
            const std::size_t n = std::min(block, left.size() - start);
            std::copy_n(left.begin() + static_cast<long>(start), n, in0.begin());
            std::copy_n(right.begin() + static_cast<long>(start), n, in1.begin());
            float* inputs[2] = {in0.data(), in1.data()};
            float* outputs[2] = {out0.data(), out1.data()};
            Process(inputs, outputs, static_cast<std::uint32_t>(n));
            for (std::size_t i = 0; i < n; ++i) {
                out.push_back(out0[i]);
                out.push_back(out1[i]);
            }
        }
        return out;
    }

    std::uint64_t lastOutputMask = 0;

private:
    TestHost& host_;
    const clap_plugin_t* plugin_ = nullptr;
    std::int64_t steady_ = 0;
};

}  // namespace claptest
