// The JACK side of the standalone program: a client with two inputs and two
// outputs that runs the effect in its process callback, follows the
// server's sample rate and buffer size, and reports the effect's latency on
// its ports; and, unless the footswitch is off, a MIDI input for it.
//
// Threads: JACK's process thread only runs the effect (or writes silence
// while the main thread reconfigures it), hands the MIDI input's messages
// to the footswitch and counts xruns; every other
// callback only records what happened in atomics. The main thread calls
// Service() often; it does the reconfiguring and the latency updates.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <jack/jack.h>

#include "programs/standalone/effect_host.h"
#include "programs/standalone/footswitch.h"

namespace standalone {

// The client name the program asks for; the server gives a second instance
// another (Brumhold-01).
inline constexpr char kClientName[] = "Brumhold";

struct Connections {
    bool connect = true;              // false: --no-connect
    std::vector<std::string> inputs;  // at most two; empty: the first two physical capture ports
    std::vector<std::string> outputs; // at most two; empty: the first two physical playback ports
};

class JackClient {
public:
    static constexpr int kChannels = 2;

    // The footswitch's MIDI input port.
    static constexpr char kMidiPort[] = "midi_in";

    // Throws std::runtime_error with one line for the user when there is no
    // server or the client cannot be made. With a footswitch (which must
    // outlive the client) the client has a MIDI input for it.
    JackClient(const std::string& name, EffectHost& effect, Footswitch* footswitch = nullptr);
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // Stops processing and leaves the server; nothing works after it.
    void Close();

    // The name the server gave the client.
    std::string Name() const;

    // Starts processing and makes the connections asked for; the messages
    // name connections that failed.
    void Start(const Connections& connections, std::vector<std::string>& messages);

    // Main-thread work: a changed rate or buffer size, a changed latency,
    // new xruns (added to xruns). Returns false once the server has gone.
    bool Service(long& xruns);
    std::string ShutdownReason() const;

private:
    static int Process(jack_nframes_t frames, void* self);
    static int SampleRateChanged(jack_nframes_t rate, void* self);
    static int BufferSizeChanged(jack_nframes_t frames, void* self);
    static void Latency(jack_latency_callback_mode_t mode, void* self);
    static int Xrun(void* self);
    static void Shutdown(jack_status_t code, const char* reason, void* self);

    void Reconfigure();
    void ConnectDefaults(unsigned long flags, bool ourInputs, std::vector<std::string>& messages);

    EffectHost& effect_;
    Footswitch* footswitch_;
    jack_client_t* client_ = nullptr;
    jack_port_t* in_[kChannels] = {};
    jack_port_t* out_[kChannels] = {};
    jack_port_t* midi_ = nullptr;  // with a footswitch
    bool active_ = false;

    // The hand-over with the process thread: it runs the effect only while
    // running_ is set, and busy_ tells the main thread it is inside it.
    std::atomic<bool> running_{false};
    std::atomic<bool> busy_{false};
    std::atomic<jack_nframes_t> blockSize_{0};  // what the effect was told
    std::atomic<jack_nframes_t> effectRate_{0};

    std::atomic<jack_nframes_t> serverRate_{0};
    std::atomic<jack_nframes_t> serverFrames_{0};
    jack_nframes_t rate_ = 0;  // main thread: what the effect runs at
    jack_nframes_t frames_ = 0;
    std::atomic<jack_nframes_t> latency_{0};
    std::atomic<long> xruns_{0};
    long xrunsSeen_ = 0;
    std::atomic<bool> gone_{false};
    char reason_[256] = {};  // written once before gone_ is set
};

}  // namespace standalone
