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
    int Xruns() const { return xruns_.load(); }
    const std::vector<float>& Recorded(std::size_t channel) const { return recorded_[channel]; }

private:
    static int Process(jack_nframes_t frames, void* data) {
        auto* self = static_cast<Player*>(data);
        bool playing = self->playing_.load() && !self->done_.load();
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
    std::size_t position_ = 0;  // process thread only
    std::atomic<bool> playing_{false};
    std::atomic<bool> done_{false};
    std::atomic<int> xruns_{0};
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

// Plays the phrases once the player is connected; records again after an
// xrun (a busy machine), which drops a period from the recording, once the
// program has settled again.
std::unique_ptr<Player> Record(const std::vector<float>* phrases) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kProgramSettle);
        auto player = std::make_unique<Player>(phrases);
        if (!player->Ok() || !player->Connect()) return nullptr;
        player->Play();
        if (!WaitFor([&] { return player->Done(); }, 20s)) return nullptr;
        if (player->Xruns() == 0) return player;
        std::fprintf(stderr, "an xrun while recording: recording again\n");
    }
    return nullptr;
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
        // A loaded machine can disturb a run through the server beyond what
        // its xrun reports show; a recording that differs is made again (up
        // to three times, each difference told on stderr), and the last one
        // must equal the render.
        for (int attempt = 1;; ++attempt) {
            auto player = Record(phrases);
            ASSERT_TRUE(player) << "period " << period;

            // The recording trails the render by the loop through the server:
            // whole periods (one when the server runs the player first).
            const std::size_t maxOffset = 2 * period, compared = kLength - maxOffset;
            auto mismatches = [&](std::size_t c, std::size_t offset) {
                std::size_t count = 0;
                for (std::size_t i = 0; i < compared; ++i)
                    count += player->Recorded(c)[i + offset] != reference[c][i];
                return count;
            };
            std::size_t offset = 0;
            for (std::size_t k = 1; k <= maxOffset; ++k)
                if (mismatches(0, k) < mismatches(0, offset)) offset = k;
            std::size_t total = 0;
            for (std::size_t c = 0; c < kChannels; ++c) total += mismatches(c, offset);
            if ((total > 0 || offset % period != 0) && attempt < 3) {
                std::fprintf(stderr, "period %u, attempt %d: %zu samples differ at offset %zu: recording again\n",
                             static_cast<unsigned>(period), attempt, total, offset);
                std::this_thread::sleep_for(kProgramSettle);
                continue;
            }
            EXPECT_EQ(offset % period, 0u) << "period " << period << ", offset " << offset;
            for (std::size_t c = 0; c < kChannels; ++c) {
                std::size_t first = 0;
                while (first < compared && player->Recorded(c)[first + offset] == reference[c][first]) ++first;
                EXPECT_EQ(mismatches(c, offset), 0u)
                    << "period " << period << ", channel " << c << ", offset " << offset << ", first at " << first
                    << std::setprecision(9)
                    << ": recorded " << player->Recorded(c)[std::min(first, compared - 1) + offset]
                    << ", rendered " << reference[c][std::min(first, compared - 1)];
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
