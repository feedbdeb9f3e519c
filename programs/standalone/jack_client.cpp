/*
 * Runs the effect as a JACK client, with audio ports on both sides and an optional MIDI port for
 * the footswitch. The constructor opens the client and registers ports and callbacks, Start
 * configures the effect and activates the client, and Service has to be called regularly to follow
 * the server. Callbacks record changes in atomics; Service compares them with the values in use
 * and calls Reconfigure. running_ and busy_ keep Process out of the effect while it is being
 * reconfigured.
 */
#include "programs/standalone/jack_client.h"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <jack/midiport.h>

namespace standalone {

namespace {

constexpr const char* kInputNames[JackClient::kChannels] = {"in_1", "in_2"};
constexpr const char* kOutputNames[JackClient::kChannels] = {"out_1", "out_2"};

void Quiet(const char*) {}

}  // namespace

JackClient::JackClient(const std::string& name, EffectHost& effect, Footswitch* footswitch)
    : effect_(effect), footswitch_(footswitch) {
    jack_status_t status{};
    // The library's own lines about a missing server say less than ours.
    jack_set_error_function(&Quiet);
    // JackNoStartServer keeps the library from launching a server itself, so a missing one ends in
    // the message below.
    client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
    jack_set_error_function(nullptr);
    if (!client_) {
        if (status & JackServerFailed)
            throw std::runtime_error(
                "no JACK server is running: start one with `jackd -d alsa` or a session manager, "
                "or run under PipeWire's JACK");
        throw std::runtime_error("the JACK server refused the client (status 0x" +
                                 std::to_string(static_cast<unsigned>(status)) + ")");
    }
    for (int i = 0; i < kChannels; ++i) {
        in_[i] = jack_port_register(client_, kInputNames[i], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        out_[i] = jack_port_register(client_, kOutputNames[i], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!in_[i] || !out_[i]) {
            // A constructor that throws runs no destructor, so the client has to be closed by hand
            // first.
            jack_client_close(client_);
            throw std::runtime_error("the JACK server refused the client's ports");
        }
    }
    if (footswitch_) {
        midi_ = jack_port_register(client_, kMidiPort, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!midi_) {
            jack_client_close(client_);
            throw std::runtime_error("the JACK server refused the client's MIDI port");
        }
    }
    jack_set_process_callback(client_, &JackClient::Process, this);
    jack_set_sample_rate_callback(client_, &JackClient::SampleRateChanged, this);
    jack_set_buffer_size_callback(client_, &JackClient::BufferSizeChanged, this);
    jack_set_latency_callback(client_, &JackClient::Latency, this);
    jack_set_xrun_callback(client_, &JackClient::Xrun, this);
    jack_on_info_shutdown(client_, &JackClient::Shutdown, this);
}

JackClient::~JackClient() { Close(); }

void JackClient::Close() {
    if (!client_) return;
    // A server that has gone cannot answer a deactivation, but the handle is still closed to free
    // it. Clearing client_ makes a second call, such as the destructor's after an explicit Close,
    // do nothing.
    if (active_ && !gone_.load()) jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
    active_ = false;
}

// The server may have altered the name asked for to make it unique, as JackUseExactName is not
// set. Needs an open client.
std::string JackClient::Name() const { return jack_get_client_name(client_); }

void JackClient::Start(const Connections& connections, std::vector<std::string>& messages) {
    // The effect is configured before activation, so that the first cycle finds it ready.
    // Connections come last because JACK connects ports of active clients.
    serverRate_.store(jack_get_sample_rate(client_));
    serverFrames_.store(jack_get_buffer_size(client_));
    Reconfigure();
    if (jack_activate(client_) != 0) throw std::runtime_error("the JACK server would not start the client");
    active_ = true;
    if (!connections.connect) return;
    auto connect = [&](const std::string& from, const std::string& to) {
        int result = jack_connect(client_, from.c_str(), to.c_str());
        // EEXIST means that the ports are already connected and counts as success. Another failure
        // leaves a message, and the remaining ports are still tried.
        if (result != 0 && result != EEXIST) messages.push_back("cannot connect " + from + " to " + to);
    };
    if (connections.inputs.empty()) {
        ConnectDefaults(JackPortIsPhysical | JackPortIsOutput, true, messages);
    } else {
        for (std::size_t i = 0; i < connections.inputs.size() && i < kChannels; ++i)
            connect(connections.inputs[i], jack_port_name(in_[i]));
    }
    if (connections.outputs.empty()) {
        ConnectDefaults(JackPortIsPhysical | JackPortIsInput, false, messages);
    } else {
        for (std::size_t i = 0; i < connections.outputs.size() && i < kChannels; ++i)
            connect(jack_port_name(out_[i]), connections.outputs[i]);
    }
}

void JackClient::ConnectDefaults(unsigned long flags, bool ourInputs, std::vector<std::string>& messages) {
    // Directions are as JACK sees them: a physical capture port is an output, since it feeds the
    // graph, so JackPortIsOutput goes with our inputs.
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    if (!ports || !ports[0]) {
        messages.push_back(ourInputs ? "no physical capture ports to connect" : "no physical playback ports to connect");
    } else {
        // The list ends with a null: a single capture port is paired with in_1, and in_2 stays
        // unconnected.
        for (int i = 0; i < kChannels && ports[i]; ++i) {
            const char* ours = jack_port_name(ourInputs ? in_[i] : out_[i]);
            int result = ourInputs ? jack_connect(client_, ports[i], ours) : jack_connect(client_, ours, ports[i]);
            if (result != 0 && result != EEXIST) messages.push_back(std::string("cannot connect to ") + ports[i]);
        }
    }
    if (ports) jack_free(ports);
}

// Stops the effect's processing, waits until the process thread is out of
// it, sets the server's rate and buffer size and lets it run again.
void JackClient::Reconfigure() {
    running_.store(false);
    while (busy_.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // rate_ and frames_ remember what the effect was set to; a server change that lands after
    // these loads differs from them and is picked up by the next Service.
    rate_ = serverRate_.load();
    frames_ = serverFrames_.load();
    effect_.Configure(static_cast<double>(rate_), static_cast<VstInt32>(frames_));
    // Stored before running_, so a cycle that sees running_ true also sees the new block size,
    // even with its relaxed load.
    blockSize_.store(frames_);
    effectRate_.store(rate_);
    running_.store(true);
}

bool JackClient::Service(long& xruns) {
    if (gone_.load()) return false;
    if (serverRate_.load() != rate_ || serverFrames_.load() != frames_) Reconfigure();
    // A negative latency counts as 0; cast to the unsigned frame type it would become enormous.
    auto latency = static_cast<jack_nframes_t>(effect_.Latency() > 0 ? effect_.Latency() : 0);
    if (latency != latency_.load()) {
        // Stored first, because the recomputation leads to the Latency callback, which reads
        // latency_.
        latency_.store(latency);
        jack_recompute_total_latencies(client_);
    }
    long seen = xruns_.load(std::memory_order_relaxed);
    // Reports what came since the last call: with 7 in total and 5 already seen, xruns is 2.
    xruns = seen - xrunsSeen_;
    xrunsSeen_ = seen;
    return true;
}

std::string JackClient::ShutdownReason() const { return gone_.load() ? std::string(reason_) : std::string(); }

int JackClient::Process(jack_nframes_t frames, void* data) {
    auto* self = static_cast<JackClient*>(data);
    // Taken before the running_ test, so footswitch presses are still queued while the output is
    // silent.
    if (self->midi_) {
        void* midi = jack_port_get_buffer(self->midi_, frames);
        const jack_nframes_t count = midi ? jack_midi_get_event_count(midi) : 0;
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, midi, i) == 0) self->footswitch_->Receive(event.buffer, event.size);
        }
    }
    float* inputs[kChannels];
    float* outputs[kChannels];
    for (int i = 0; i < kChannels; ++i) {
        inputs[i] = static_cast<float*>(jack_port_get_buffer(self->in_[i], frames));
        outputs[i] = static_cast<float*>(jack_port_get_buffer(self->out_[i], frames));
    }
    // busy_ is set before running_ is read, and the main thread clears
    // running_ before it reads busy_: one of the two always sees the other.
    self->busy_.store(true);
    // When the period grows from 256 to 512 frames, cycles are silent until Service reconfigures;
    // a drop to 128 goes on playing.
    if (self->running_.load() && frames <= self->blockSize_.load(std::memory_order_relaxed)) {
        self->effect_.Preamp().Process(inputs, outputs, static_cast<VstInt32>(frames));
    } else {
        // Output buffers may still hold old samples, so a cycle without the effect has to write
        // zeros itself.
        for (float* out : outputs) std::memset(out, 0, sizeof(float) * frames);
    }
    self->busy_.store(false);
    return 0;
}

// The effect falls silent until the main thread has told it the new rate.
int JackClient::SampleRateChanged(jack_nframes_t rate, void* data) {
    auto* self = static_cast<JackClient*>(data);
    self->serverRate_.store(rate);
    // Compared with the effect's own rate, so a callback that repeats the current rate does not
    // silence it.
    if (rate != self->effectRate_.load()) self->running_.store(false);
    return 0;
}

// A smaller period needs nothing until then; a larger one is silent.
int JackClient::BufferSizeChanged(jack_nframes_t frames, void* data) {
    static_cast<JackClient*>(data)->serverFrames_.store(frames);
    return 0;
}

// The effect delays its outputs by its latency behind its inputs.
void JackClient::Latency(jack_latency_callback_mode_t mode, void* data) {
    auto* self = static_cast<JackClient*>(data);
    jack_nframes_t latency = self->latency_.load();
    jack_latency_range_t range;
    for (int i = 0; i < kChannels; ++i) {
        // Capture latency adds up from inputs to outputs and playback latency the other way, hence
        // the swapped ports. An input at 256 frames with an effect latency of 64 gives an output
        // at 320.
        if (mode == JackCaptureLatency) {
            jack_port_get_latency_range(self->in_[i], JackCaptureLatency, &range);
            range.min += latency;
            range.max += latency;
            jack_port_set_latency_range(self->out_[i], JackCaptureLatency, &range);
        } else {
            jack_port_get_latency_range(self->out_[i], JackPlaybackLatency, &range);
            range.min += latency;
            range.max += latency;
            jack_port_set_latency_range(self->in_[i], JackPlaybackLatency, &range);
        }
    }
}

int JackClient::Xrun(void* data) {
    static_cast<JackClient*>(data)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void JackClient::Shutdown(jack_status_t, const char* reason, void* data) {
    auto* self = static_cast<JackClient*>(data);
    if (!self->gone_.load()) {
        std::strncpy(self->reason_, reason ? reason : "", sizeof self->reason_ - 1);
        // Set after the text is written, so ShutdownReason, which tests gone_ first, does not read
        // a half-written reason. A later shutdown call leaves the first reason in place.
        self->gone_.store(true);
    }
}

}  // namespace standalone
