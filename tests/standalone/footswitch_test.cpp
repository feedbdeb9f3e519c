// The footswitch as a player uses it: a MIDI client of the test's own,
// connected to the program's MIDI input through the dummy server, sends
// program changes and controllers; the program's saved state and preset
// name at the end, and its output around a step, show what they did.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <jack/jack.h>
#include <jack/midiport.h>

#include "standalone/jack_fixture.h"

namespace standalone_test {
namespace {

using namespace std::chrono_literals;
using Message = std::vector<unsigned char>;

constexpr std::size_t kMuteAt = 4 * 25;  // Tuner Mute's slot in the saved state

Message ProgramChange(int program, int channel = 1) {
    return {static_cast<unsigned char>(0xC0 + channel - 1), static_cast<unsigned char>(program)};
}
Message Controller(int number, int value, int channel = 1) {
    return {static_cast<unsigned char>(0xB0 + channel - 1), static_cast<unsigned char>(number),
            static_cast<unsigned char>(value)};
}

// A client with a MIDI output connected to the program's MIDI input and,
// when asked for, a steady tone into both of the program's inputs and a
// recording of its first output. Messages go out in the first cycle after
// they are queued in which the MIDI connection holds, or once the
// recording reaches the frame they are queued for. Everything is allocated
// before the client runs.
class Pedal {
public:
    static constexpr std::size_t kMessages = 64;

    explicit Pedal(std::size_t recordFrames = 0, double toneHz = 0, double toneLevel = 0)
        : recorded_(recordFrames, 0.0f), toneStep_(2.0 * M_PI * toneHz / kRate), toneLevel_(toneLevel) {
        client_ = jack_client_open("pedal", JackNoStartServer, nullptr);
        if (!client_) return;
        midi_ = jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (recordFrames > 0) {
            for (int c = 0; c < 2; ++c)
                tone_[c] = jack_port_register(client_, c == 0 ? "tone_1" : "tone_2", JACK_DEFAULT_AUDIO_TYPE,
                                              JackPortIsOutput, 0);
            in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }
        jack_set_process_callback(client_, &Pedal::Process, this);
        ok_ = midi_ && jack_activate(client_) == 0;
    }
    ~Pedal() {
        if (client_) jack_client_close(client_);
    }
    bool Ok() const { return ok_; }

    // Once the program's ports are there.
    // The program's ports show before it is active, and only an active
    // client's ports connect: each connection is tried until it takes.
    bool Connect() {
        auto link = [&](const char* from, const char* to) {
            return WaitFor([&] {
                const int result = jack_connect(client_, from, to);
                return result == 0 || result == EEXIST;
            });
        };
        bool connected = link("pedal:midi_out", "Brumhold:midi_in");
        if (in_) {
            connected = connected && link("pedal:tone_1", "Brumhold:in_1");
            connected = connected && link("pedal:tone_2", "Brumhold:in_2");
            connected = connected && link("Brumhold:out_1", "pedal:in");
        }
        return connected;
    }

    // Queues a message, to go out at once or at a frame of the recording.
    void Send(const Message& message, std::size_t atFrame = 0) {
        const int n = queued_.load();
        if (n >= static_cast<int>(kMessages) || message.size() > 3) return;
        std::copy(message.begin(), message.end(), messages_[n].bytes);
        messages_[n].size = message.size();
        messages_[n].at = atFrame;
        queued_.store(n + 1);
    }
    bool AllSent() const { return sent_.load() == queued_.load(); }

    // The recording starts in the first cycle after this, from the first
    // frame of the tone.
    void Record() { recording_.store(true); }
    bool Recorded() const { return done_.load(); }
    const std::vector<float>& Recording() const { return recorded_; }

private:
    struct Queued {
        unsigned char bytes[3] = {};
        std::size_t size = 0;
        std::size_t at = 0;
    };

    static int Process(jack_nframes_t frames, void* data) {
        auto* self = static_cast<Pedal*>(data);
        void* midi = jack_port_get_buffer(self->midi_, frames);
        jack_midi_clear_buffer(midi);
        const bool recording = self->recording_.load() && !self->done_.load();
        const std::size_t at = self->position_;
        if (self->in_) {
            auto* in = static_cast<const float*>(jack_port_get_buffer(self->in_, frames));
            for (int c = 0; c < 2; ++c) {
                auto* out = static_cast<float*>(jack_port_get_buffer(self->tone_[c], frames));
                for (jack_nframes_t i = 0; i < frames; ++i)
                    out[i] = recording ? static_cast<float>(self->toneLevel_ *
                                                            std::sin(self->toneStep_ * static_cast<double>(at + i)))
                                       : 0.0f;
            }
            for (jack_nframes_t i = 0; recording && i < frames && at + i < self->recorded_.size(); ++i)
                self->recorded_[at + i] = in[i];
            if (recording) {
                self->position_ = at + frames;
                if (self->position_ >= self->recorded_.size()) self->done_.store(true);
            }
        }
        if (!jack_port_connected(self->midi_)) return 0;
        const int queued = self->queued_.load();
        int sent = self->sent_.load();
        while (sent < queued) {
            const Queued& message = self->messages_[sent];
            if (message.at > 0 && !(recording && message.at < at + frames)) break;
            const jack_nframes_t offset = message.at > at ? static_cast<jack_nframes_t>(message.at - at) : 0;
            jack_midi_event_write(midi, offset, message.bytes, message.size);
            ++sent;
        }
        self->sent_.store(sent);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* midi_ = nullptr;
    jack_port_t* tone_[2] = {};
    jack_port_t* in_ = nullptr;
    bool ok_ = false;
    Queued messages_[kMessages];
    std::atomic<int> queued_{0};
    std::atomic<int> sent_{0};
    std::vector<float> recorded_;
    const double toneStep_, toneLevel_;
    std::size_t position_ = 0;  // process thread only
    std::atomic<bool> recording_{false};
    std::atomic<bool> done_{false};
};

class Footswitch : public JackFixture {
protected:
    // The user's presets: one usable, one damaged, after the factory's.
    void SetUp() override {
        JackFixture::SetUp();
        WriteBytes(UserFolder() / "Mine.fxp", ReadBytes(BRUMHOLD_SOURCE_DIR "/presets/lead.fxp"));
        WriteBytes(UserFolder() / "Zz Broken.fxp", Message(40, 0x5A));
    }
    std::filesystem::path UserFolder() const { return dir_ / "data" / "brumhold" / "presets"; }
    Child Start(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--no-connect"});
        return StartProgram(args, false, {"XDG_DATA_HOME=" + (dir_ / "data").string()});
    }

    // The preset name and Tuner Mute as saved; "" and -1 before a save.
    std::string SavedName() const {
        const auto note = ReadBytes(StatePath("state.preset"));
        if (note.size() < 5 || note.size() < 5u + note[4]) return "";
        return std::string(note.begin() + 5, note.begin() + 5 + note[4]);
    }
    float SavedMute() const {
        const auto state = ReadBytes(StatePath());
        float mute = -1;
        if (state.size() == 260) std::memcpy(&mute, state.data() + kMuteAt, sizeof mute);
        return mute;
    }
};

// Factory presets are places 0 to 12, Mine 13 and Zz Broken 14.
TEST_F(Footswitch, ProgramChangesAndControllersChooseThePresetAndToggleTheMute) {
    struct Case {
        std::vector<std::string> args;
        std::vector<Message> messages;
        std::string name;  // the preset in use at the end
        float mute;
        std::vector<std::string> said;  // lines on stderr
    };
    const Case cases[] = {
        {{}, {ProgramChange(3)}, "Edge of Breakup", 0, {}},
        {{}, {ProgramChange(13)}, "Mine", 0, {}},  // the user's come after the factory's
        {{"--preset", "Crunch"},
         {ProgramChange(100), ProgramChange(14)},
         "Crunch",
         0,
         {"program change 100: no preset at that place (the list has 15, counted from 0)",
          "program change 14: the preset Zz Broken cannot be used ("}},
        // A release does nothing; a press steps once.
        {{"--preset", "Crunch"}, {Controller(81, 0), Controller(81, 63), Controller(81, 127)}, "Classic Crunch", 0, {}},
        {{"--preset", "Crunch"}, {Controller(80, 64)}, "Blues Drive", 0, {}},
        // Round the list, past the preset that cannot be used.
        {{"--preset", "Glass Clean"}, {Controller(80, 127)}, "Mine", 0, {}},
        {{"--preset", "Mine"}, {Controller(81, 127)}, "Glass Clean", 0, {}},
        {{"--preset", "Crunch"}, {Controller(81, 127), Controller(81, 0), Controller(81, 127)}, "Tight Rhythm", 0, {}},
        {{"--preset", "Crunch"}, {Controller(82, 127), Controller(82, 0)}, "Crunch", 1, {}},
        {{"--preset", "Crunch"}, {Controller(82, 127), Controller(82, 127), Controller(82, 127)}, "Crunch", 1, {}},
        // Messages the footswitch does not use: a note, a clock, a cut-off
        // controller, a data byte with its top bit set.
        {{"--preset", "Crunch"},
         {{0x90, 60, 100}, {0xF8}, {0xB0, 81}, {0xB0, 81, 0xFF}, {0xC0, 0x83}, Controller(81, 127)},
         "Classic Crunch",
         0,
         {}},
        // One channel only, and other controllers.
        {{"--midi-channel", "2"}, {ProgramChange(1, 1), Controller(82, 127, 1), ProgramChange(2, 2)}, "Clean", 0, {}},
        {{"--midi-channel", "16", "--preset", "Crunch"}, {Controller(81, 127, 16)}, "Classic Crunch", 0, {}},
        {{"--next-cc", "20", "--mute-cc", "81", "--preset", "Crunch"},
         {Controller(20, 127), Controller(81, 127), Controller(82, 127)},
         "Classic Crunch",
         1,
         {}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir_ / "config");
        const std::string label = c.name + " after " + std::to_string(c.messages.size()) + " messages";
        Child program = Start(c.args);
        Pedal pedal;
        ASSERT_TRUE(pedal.Ok());
        ASSERT_TRUE(pedal.Connect()) << ProgramLog();
        for (const Message& message : c.messages) pedal.Send(message);
        ASSERT_TRUE(WaitFor([&] { return pedal.AllSent(); })) << label;
        // Until the program has saved the result (or said why not), and a
        // little longer for what should not happen.
        auto said = [&] {
            const std::string log = ProgramLog();
            return std::all_of(c.said.begin(), c.said.end(),
                               [&](const std::string& line) { return log.find(line) != std::string::npos; });
        };
        const auto settled = std::chrono::steady_clock::now() + 500ms;
        WaitFor([&] { return c.said.empty() ? SavedName() == c.name && SavedMute() == c.mute : said(); });
        std::this_thread::sleep_until(settled);
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0) << label << ": " << ProgramLog();
        EXPECT_EQ(SavedName(), c.name) << label;
        EXPECT_EQ(SavedMute(), c.mute) << label;
        EXPECT_TRUE(said()) << label << ": " << ProgramLog();
        if (c.said.empty()) {
            EXPECT_EQ(WithoutXruns(ProgramLog()), "") << label;
        }
    }

    // Without the footswitch there is no MIDI port.
    Child program = Start({"--no-midi"});
    jack_client_t* observer = jack_client_open("observer", JackNoStartServer, nullptr);
    ASSERT_TRUE(observer);
    ASSERT_TRUE(WaitFor([&] { return jack_port_by_name(observer, "Brumhold:out_2") != nullptr; })) << ProgramLog();
    EXPECT_EQ(jack_port_by_name(observer, "Brumhold:midi_in"), nullptr);
    jack_client_close(observer);
}

// Every step through the factory list while a steady tone rings: the
// output moves from one preset's sound to the next without a click, no
// sample-to-sample change around the step larger than the tone's own at
// either preset's level.
TEST_F(Footswitch, StepsWithoutAClick) {
    constexpr std::size_t kEvery = kRate / 2;  // a step every half second
    constexpr std::size_t kSteps = 12;
    constexpr std::size_t kSteady = kRate / 5, kSettled = kRate * 3 / 10;
    Child program = Start({"--preset", "Glass Clean"});
    Pedal pedal((kSteps + 1) * kEvery, 196.0, 0.3);
    ASSERT_TRUE(pedal.Ok());
    ASSERT_TRUE(pedal.Connect()) << ProgramLog();
    for (std::size_t step = 1; step <= kSteps; ++step) pedal.Send(Controller(81, 127), step * kEvery);
    pedal.Record();
    ASSERT_TRUE(WaitFor([&] { return pedal.Recorded(); }, 30s));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0) << ProgramLog();
    EXPECT_EQ(SavedName(), "Modern Metal");

    const std::vector<float>& out = pedal.Recording();
    auto largestChange = [&](std::size_t from, std::size_t to) {
        float largest = 0;
        for (std::size_t i = from + 1; i < to; ++i) largest = std::max(largest, std::abs(out[i] - out[i - 1]));
        return largest;
    };
    for (std::size_t step = 1; step <= kSteps; ++step) {
        const std::size_t at = step * kEvery;
        const float before = largestChange(at - kSteady, at);
        const float after = largestChange(at + kSettled, at + kEvery);
        const float around = largestChange(at, at + kSettled);
        EXPECT_GT(before, 0.0f) << "step " << step;
        EXPECT_LE(around, 1.05f * std::max(before, after))
            << "step " << step << ": before " << before << ", after " << after;
    }
}

// Option errors are in the command-line table of lifecycle_test.cpp.

}  // namespace
}  // namespace standalone_test
