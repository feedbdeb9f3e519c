// The standalone program's sound: a player client of the test's own feeds a
// guitar-like phrase into the program's inputs through the dummy server and
// records its outputs, and the recording equals the module's render of the
// same phrase, sample for sample, once aligned on the server's periods.
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <string>
#include <vector>

#include <jack/jack.h>

#include "host/plugin_instance.h"
#include "host/vst_module.h"
#include "standalone/jack_fixture.h"

namespace standalone_test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kChannels = 2;
constexpr std::size_t kPhrase = 188 * kPeriod;     // about a second
constexpr std::size_t kLength = kPhrase + 8 * kPeriod;  // room for the latency and the periods' offset
// The effect's state settles to the same numbers after half a second of
// silence, however long the silence; the program has run longer than this
// before the phrase starts, and the render starts with as much.
constexpr std::size_t kSettle = 188 * kPeriod;
constexpr auto kProgramSettle = 1500ms;

// Plucked notes: decaying harmonics, a new note every quarter second, each
// channel its own line so a swap shows.
std::vector<float> Phrase(double root) {
    std::vector<float> samples(kPhrase);
    const double notes[] = {1.0, 1.335, 1.498, 2.0};
    for (std::size_t i = 0; i < kPhrase; ++i) {
        std::size_t note = i / (kPhrase / 4);
        double t = static_cast<double>(i % (kPhrase / 4)) / kRate;
        double f = root * notes[note];
        double value = 0.0;
        for (int h = 1; h <= 5; ++h) value += std::sin(2.0 * M_PI * f * h * t + 0.4) / (h * h);
        samples[i] = static_cast<float>(0.4 * std::exp(-6.0 * t) * value);
    }
    return samples;
}

// Plays the phrases into the program and records what comes back, from the
// same period on. Everything is allocated before the client runs.
//
// Connections made from another thread reach the server's cycles only at
// the start of a cycle: a cycle already under way still runs without them,
// and a phrase started in it would lose its first period on the way to the
// program. So the player starts in the first cycle after Play() whose graph
// holds all its connections, as its own ports show them in that cycle.
//
// A recording the server disturbed is told apart by what the test can see:
// an xrun reported to the player, or a cycle the player missed (its frame
// time jumps by more than one period).
class Player {
public:
    explicit Player(const std::vector<float>* phrases) : phrases_(phrases) {
        for (auto& channel : recorded_) channel.assign(kLength, 0.0f);
        client_ = jack_client_open("player", JackNoStartServer, nullptr);
        if (!client_) return;
        const char* outs[] = {"out_1", "out_2"};
        const char* ins[] = {"in_1", "in_2"};
        for (std::size_t c = 0; c < kChannels; ++c) {
            out_[c] = jack_port_register(client_, outs[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            in_[c] = jack_port_register(client_, ins[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }
        jack_set_process_callback(client_, &Player::Process, this);
        jack_set_xrun_callback(client_, &Player::Xrun, this);
        ok_ = jack_activate(client_) == 0;
    }
    ~Player() {
        if (client_) jack_client_close(client_);
    }
    bool Ok() const { return ok_; }
    bool Connect() {
        bool connected = true;
        for (std::size_t c = 0; c < kChannels; ++c) {
            std::string n = std::to_string(c + 1);
            connected &= jack_connect(client_, ("player:out_" + n).c_str(), ("Brumhold:in_" + n).c_str()) == 0;
            connected &= jack_connect(client_, ("Brumhold:out_" + n).c_str(), ("player:in_" + n).c_str()) == 0;
        }
        return connected;
    }
    void Play() { playing_.store(true); }
    bool Done() const { return done_.load(); }
    // Cycles run since the recording was complete.
    int CyclesSinceDone() const { return cyclesSinceDone_.load(); }
    // Cycles after Play() that still ran without the connections.
    int CyclesBeforeConnected() const { return waited_.load(); }
    int Xruns() const { return xruns_.load(); }
    int MissedCycles() const { return missed_.load(); }
    const std::vector<float>& Recorded(std::size_t channel) const { return recorded_[channel]; }

private:
    static int Process(jack_nframes_t frames, void* data) {
        auto* self = static_cast<Player*>(data);
        if (self->done_.load()) self->cyclesSinceDone_.fetch_add(1);
        if (!self->started_ && self->playing_.load()) {
            bool connected = true;
            for (std::size_t c = 0; c < kChannels; ++c)
                connected = connected && jack_port_connected(self->out_[c]) && jack_port_connected(self->in_[c]);
            if (connected) {
                self->started_ = true;
            } else {
                self->waited_.fetch_add(1);
            }
        }
        bool playing = self->started_ && !self->done_.load();
        jack_nframes_t time = jack_last_frame_time(self->client_);
        if (playing && self->position_ > 0 && time - self->lastTime_ != frames) self->missed_.fetch_add(1);
        self->lastTime_ = time;
        std::size_t at = self->position_;
        for (std::size_t c = 0; c < kChannels; ++c) {
            auto* out = static_cast<float*>(jack_port_get_buffer(self->out_[c], frames));
            auto* in = static_cast<const float*>(jack_port_get_buffer(self->in_[c], frames));
            for (jack_nframes_t i = 0; i < frames; ++i) {
                std::size_t n = at + i;
                out[i] = playing && n < kPhrase ? self->phrases_[c][n] : 0.0f;
                if (playing && n < kLength) self->recorded_[c][n] = in[i];
            }
        }
        if (playing) {
            self->position_ = at + frames;
            if (self->position_ >= kLength) self->done_.store(true);
        }
        return 0;
    }

    static int Xrun(void* data) {
        static_cast<Player*>(data)->xruns_.fetch_add(1);
        return 0;
    }

    const std::vector<float>* phrases_;
    jack_client_t* client_ = nullptr;
    jack_port_t* out_[kChannels] = {};
    jack_port_t* in_[kChannels] = {};
    bool ok_ = false;
    std::vector<float> recorded_[kChannels];
    std::size_t position_ = 0;     // process thread only
    bool started_ = false;         // process thread only
    jack_nframes_t lastTime_ = 0;  // process thread only
    std::atomic<bool> playing_{false};
    std::atomic<bool> done_{false};
    std::atomic<int> cyclesSinceDone_{0};
    std::atomic<int> waited_{0};
    std::atomic<int> xruns_{0};
    std::atomic<int> missed_{0};
};

// The module's render of the phrases after settling silence, in the
// server's period size, from a fresh instance.
std::vector<std::vector<float>> Render(const std::vector<float>* phrases) {
    std::string error;
    auto module = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
    EXPECT_TRUE(module) << error;
    if (!module) return {};
    auto plugin = host::PluginInstance::Create(module->Entry());
    plugin->Open();
    plugin->SetSampleRate(static_cast<float>(kRate));
    plugin->SetBlockSize(kPeriod);
    plugin->Resume();
    const std::size_t total = kSettle + kLength;
    std::vector<std::vector<float>> in(kChannels, std::vector<float>(total, 0.0f));
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(total, 0.0f));
    for (std::size_t c = 0; c < kChannels; ++c) std::copy(phrases[c].begin(), phrases[c].end(), in[c].begin() + kSettle);
    for (std::size_t at = 0; at < total; at += kPeriod) {
        float* ins[] = {in[0].data() + at, in[1].data() + at};
        float* outs[] = {out[0].data() + at, out[1].data() + at};
        plugin->ProcessReplacing(ins, outs, static_cast<VstInt32>(kPeriod));
    }
    plugin->Suspend();
    plugin->Close();
    for (auto& channel : out) channel.erase(channel.begin(), channel.begin() + kSettle);
    return out;
}

using StandaloneSound = JackFixture;

// The xruns the program has reported on stderr so far.
std::size_t ProgramXruns(const std::string& log) {
    std::size_t count = 0;
    for (std::size_t at = log.find(" xrun"); at != std::string::npos; at = log.find(" xrun", at + 1)) {
        std::size_t start = log.rfind(' ', at - 1);
        count += std::stoul(log.substr(start + 1, at - start - 1));
    }
    return count;
}

// Plays the phrases once the player is connected, and records; notes the
// xruns that came while it did.
struct Recording {
    std::unique_ptr<Player> player;
    std::size_t programXruns = 0;
    bool Disturbed() const { return player->Xruns() > 0 || player->MissedCycles() > 0 || programXruns > 0; }
};

template <typename Log>
Recording Record(const std::vector<float>* phrases, Log programLog) {
    Recording recording;
    const std::size_t programXruns = ProgramXruns(programLog());
    auto player = std::make_unique<Player>(phrases);
    if (!player->Ok() || !player->Connect()) return recording;
    player->Play();
    if (!WaitFor([&] { return player->Done(); }, 20s)) return recording;
    // Xruns are reported after the cycle they hit, the program's once its
    // main loop has looked (every 20 ms): wait for a few more cycles.
    WaitFor([&] { return player->CyclesSinceDone() >= 16; });
    std::this_thread::sleep_for(100ms);
    recording.programXruns = ProgramXruns(programLog()) - programXruns;
    recording.player = std::move(player);
    return recording;
}

TEST_F(StandaloneSound, RecordingEqualsTheModulesRender) {
    const std::vector<float> phrases[kChannels] = {Phrase(110.0), Phrase(164.8)};
    Child program = StartProgram({"--headless", "--no-connect"});
    auto started = std::chrono::steady_clock::now();
    jack_client_t* control = jack_client_open("control", JackNoStartServer, nullptr);
    ASSERT_TRUE(control);
    unsigned latency = 0;
    EXPECT_TRUE(WaitFor([&] {
        jack_port_t* port = jack_port_by_name(control, "Brumhold:out_1");
        jack_latency_range_t range{};
        if (port) jack_port_get_latency_range(port, JackCaptureLatency, &range);
        latency = range.max;
        return latency != 0;
    })) << ProgramLog();
    EXPECT_EQ(latency, 5u);
    const auto reference = Render(phrases);
    ASSERT_EQ(reference.size(), kChannels);

    // At the server's period size, then at a larger one set while the
    // program runs (it must follow, or it would only write silence).
    for (jack_nframes_t period : {jack_nframes_t{kPeriod}, jack_nframes_t{2 * kPeriod}}) {
        if (period != jack_get_buffer_size(control)) {
            ASSERT_EQ(jack_set_buffer_size(control, period), 0);
            ASSERT_TRUE(WaitFor([&] { return jack_get_buffer_size(control) == period; }));
            started = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_until(started + kProgramSettle);
        // The recording must equal the render. On a busy machine the dummy
        // server reports xruns (a cycle that started late) while every client
        // still runs every cycle in order; only a recording with an xrun the
        // test has seen, or a cycle the player missed, is made again when it
        // differs, up to three times.
        for (int attempt = 1;; ++attempt) {
            Recording recording = Record(phrases, [&] { return ProgramLog(); });
            ASSERT_TRUE(recording.player) << "period " << period;
            const Player& player = *recording.player;

            // The recording trails the render by the loop through the server:
            // whole periods (one when the server runs the player first).
            const std::size_t maxOffset = 2 * period, compared = kLength - maxOffset;
            auto mismatches = [&](std::size_t c, std::size_t offset) {
                std::size_t count = 0;
                for (std::size_t i = 0; i < compared; ++i) count += player.Recorded(c)[i + offset] != reference[c][i];
                return count;
            };
            std::size_t offset = 0;
            for (std::size_t k = 1; k <= maxOffset; ++k)
                if (mismatches(0, k) < mismatches(0, offset)) offset = k;
            std::size_t total = 0;
            for (std::size_t c = 0; c < kChannels; ++c) total += mismatches(c, offset);
            if ((total > 0 || offset % period != 0) && recording.Disturbed() && attempt < 3) {
                std::fprintf(stderr,
                             "period %u: %zu samples differ after xruns (player %d, program %zu, missed cycles %d): "
                             "recording again\n",
                             static_cast<unsigned>(period), total, player.Xruns(), recording.programXruns,
                             player.MissedCycles());
                std::this_thread::sleep_for(kProgramSettle);
                continue;
            }
            EXPECT_EQ(offset % period, 0u) << "period " << period << ", offset " << offset;
            for (std::size_t c = 0; c < kChannels; ++c) {
                std::size_t first = 0;
                while (first < compared && player.Recorded(c)[first + offset] == reference[c][first]) ++first;
                EXPECT_EQ(mismatches(c, offset), 0u)
                    << "period " << period << ", channel " << c << ", offset " << offset << ", first at " << first
                    << std::setprecision(9) << ": recorded " << player.Recorded(c)[std::min(first, compared - 1) + offset]
                    << ", rendered " << reference[c][std::min(first, compared - 1)] << "; xruns: player "
                    << player.Xruns() << ", program " << recording.programXruns << "; missed cycles "
                    << player.MissedCycles() << "; the player waited " << player.CyclesBeforeConnected()
                    << " cycles for its connections";
            }
            break;
        }
    }
    jack_client_close(control);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0) << ProgramLog();
}

}  // namespace
}  // namespace standalone_test
