// The standalone program as a user runs it against a dummy JACK server:
// its ports and their latency, its saved state across restarts, and the
// ways it ends.
#include <algorithm>
#include <csignal>
#include <memory>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include <jack/jack.h>

#include "effect/cabinet/cabinet_record.h"
#include "standalone/jack_fixture.h"

namespace standalone_test {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kDefaultLatency = 5;  // the default oversampling, 8x

// A client of the test's own that looks at the program's ports.
class Observer {
public:
    Observer() : client_(jack_client_open("observer", JackNoStartServer, nullptr)) {}
    ~Observer() {
        if (client_) jack_client_close(client_);
    }
    bool Ok() const { return client_ != nullptr; }

    // The ports of the named client.
    std::vector<std::string> Ports(const std::string& client = "Brumhold") const {
        std::vector<std::string> names;
        const char** ports = jack_get_ports(client_, ("^" + client + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, 0);
        for (int i = 0; ports && ports[i]; ++i) names.push_back(ports[i]);
        if (ports) jack_free(ports);
        std::sort(names.begin(), names.end());
        return names;
    }
    // min and max of the port's latency range in the given direction.
    std::pair<unsigned, unsigned> Latency(const char* port, jack_latency_callback_mode_t mode) const {
        jack_port_t* handle = jack_port_by_name(client_, port);
        if (!handle) return {~0u, ~0u};
        jack_latency_range_t range{};
        jack_port_get_latency_range(handle, mode, &range);
        unsigned low = range.min, high = range.max;
        return {low, high};
    }

    std::vector<std::string> Connections(const char* port) const {
        std::vector<std::string> names;
        jack_port_t* handle = jack_port_by_name(client_, port);
        const char** list = handle ? jack_port_get_all_connections(client_, handle) : nullptr;
        for (int i = 0; list && list[i]; ++i) names.push_back(list[i]);
        if (list) jack_free(list);
        return names;
    }

private:
    jack_client_t* client_;
};

using Standalone = JackFixture;

TEST_F(Standalone, ShowsItsPortsWithTheEffectsLatencyAndEndsWhenTheServerGoes) {
    Child program = StartProgram({"--headless", "--no-connect"});
    Observer observer;
    ASSERT_TRUE(observer.Ok());
    const std::vector<std::string> expected{"Brumhold:in_1", "Brumhold:in_2", "Brumhold:out_1", "Brumhold:out_2"};
    ASSERT_TRUE(WaitFor([&] { return observer.Ports() == expected; })) << ProgramLog();
    const std::pair<unsigned, unsigned> latency{kDefaultLatency, kDefaultLatency};
    // The server sets the capture latencies, then the playback ones.
    EXPECT_TRUE(WaitFor([&] {
        return observer.Latency("Brumhold:out_1", JackCaptureLatency) == latency &&
               observer.Latency("Brumhold:in_2", JackPlaybackLatency) == latency;
    }));
    EXPECT_EQ(observer.Latency("Brumhold:out_2", JackCaptureLatency), latency);
    EXPECT_EQ(observer.Latency("Brumhold:in_1", JackPlaybackLatency), latency);
    EXPECT_EQ(observer.Latency("Brumhold:in_2", JackPlaybackLatency), latency);

    StopServer();
    EXPECT_EQ(program.Wait(10s), 1);
    EXPECT_NE(ProgramLog().find("the JACK server has gone away"), std::string::npos) << ProgramLog();
}

TEST_F(Standalone, ConnectsToThePortsAskedFor) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> in1, in2, out1, out2;  // what each port ends up connected to
    };
    const Case cases[] = {
        {{}, {"system:capture_1"}, {"system:capture_2"}, {"system:playback_1"}, {"system:playback_2"}},
        {{"--in", "system:capture_2", "--out", "system:playback_2", "--out", "system:playback_1"},
         {"system:capture_2"}, {}, {"system:playback_2"}, {"system:playback_1"}},
        {{"--no-connect"}, {}, {}, {}, {}},
    };
    Observer observer;
    ASSERT_TRUE(observer.Ok());
    for (const Case& c : cases) {
        auto args = c.args;
        args.insert(args.begin(), "--headless");
        Child program = StartProgram(args);
        ASSERT_TRUE(WaitFor([&] { return observer.Ports().size() == 4; })) << ProgramLog();
        // Connections are made just after the ports appear.
        WaitFor([&] { return observer.Connections("Brumhold:out_2") == c.out2; }, 2s);
        EXPECT_EQ(observer.Connections("Brumhold:in_1"), c.in1) << c.args.size();
        EXPECT_EQ(observer.Connections("Brumhold:in_2"), c.in2) << c.args.size();
        EXPECT_EQ(observer.Connections("Brumhold:out_1"), c.out1) << c.args.size();
        EXPECT_EQ(observer.Connections("Brumhold:out_2"), c.out2) << c.args.size();
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0) << ProgramLog();
        ASSERT_TRUE(WaitFor([&] { return observer.Ports().empty(); }));
    }
}

TEST_F(Standalone, KeepsItsStateAcrossRestarts) {
    Observer observer;
    ASSERT_TRUE(observer.Ok());
    auto runOnce = [&](std::vector<std::string> args, int signal) {
        args.insert(args.begin(), {"--headless", "--no-connect"});
        Child program = StartProgram(args);
        EXPECT_TRUE(WaitFor([&] { return observer.Ports().size() == 4; })) << ProgramLog();
        program.Signal(signal);
        EXPECT_EQ(program.Wait(10s), 0) << ProgramLog();
        EXPECT_TRUE(WaitFor([&] { return observer.Ports().empty(); }));
        return ReadBytes(StatePath());
    };
    // The defaults, as a first run saves them.
    const auto defaults = runOnce({}, SIGTERM);
    ASSERT_EQ(defaults.size(), 260u);

    // A preset with other settings (its chunk ends the file) becomes the
    // saved state, and a later run without it starts from that state.
    const auto preset = ReadBytes(BRUMHOLD_SOURCE_DIR "/presets/lead.fxp");
    ASSERT_GT(preset.size(), defaults.size());
    const std::vector<unsigned char> chunk(preset.end() - static_cast<std::ptrdiff_t>(defaults.size()), preset.end());
    ASSERT_NE(chunk, defaults);
    EXPECT_EQ(runOnce({"--preset", BRUMHOLD_SOURCE_DIR "/presets/lead.fxp"}, SIGINT), chunk);
    EXPECT_EQ(runOnce({}, SIGTERM), chunk);
    EXPECT_EQ(WithoutXruns(ProgramLog()), "");
    // A factory preset by name, as the library holds it.
    const auto crunch = ReadBytes(BRUMHOLD_SOURCE_DIR "/presets/crunch.fxp");
    ASSERT_GT(crunch.size(), defaults.size());
    EXPECT_EQ(runOnce({"--preset", "Crunch"}, SIGTERM),
              std::vector<unsigned char>(crunch.end() - static_cast<std::ptrdiff_t>(defaults.size()), crunch.end()));
    for (const auto& entry : std::filesystem::directory_iterator(StatePath().parent_path()))
        EXPECT_TRUE(entry.path().filename() == "state.bin" || entry.path().filename() == "state.preset")
            << entry.path();  // no temporary file left

    // A corrupt state is set aside with a message; the run starts from the
    // defaults and saves them.
    const std::vector<unsigned char> corrupt(260, 0xEE);
    WriteBytes(StatePath(), corrupt);
    EXPECT_EQ(runOnce({}, SIGTERM), defaults);
    EXPECT_NE(ProgramLog().find("is corrupt"), std::string::npos) << ProgramLog();
    EXPECT_EQ(ReadBytes(StatePath().string() + ".bad"), corrupt);

    // One that cannot be set aside (as in a folder that cannot be written)
    // is reported, and the run starts from the defaults all the same.
    std::filesystem::remove(StatePath().string() + ".bad");
    WriteBytes(StatePath().string() + ".bad/taken", {});
    WriteBytes(StatePath(), corrupt);
    EXPECT_EQ(runOnce({}, SIGTERM), defaults);
    EXPECT_NE(ProgramLog().find("is corrupt and stays where it is (cannot rename"), std::string::npos)
        << ProgramLog();

    // A preset that cannot be used stops the program before it joins the server.
    Child program = StartProgram({"--headless", "--preset", (dir_ / "missing.fxp").string()});
    EXPECT_EQ(program.Wait(10s), 1);
    EXPECT_NE(ProgramLog().find("missing.fxp"), std::string::npos) << ProgramLog();
}

// A preset named on the command line sets the sound over the saved state,
// whose rig (Oversample 2x, Quality High, Input -6 dB here) stays.
TEST_F(Standalone, APresetKeepsTheRigOfTheSavedState) {
    Observer observer;
    ASSERT_TRUE(observer.Ok());
    auto setSlot = [](std::vector<unsigned char>& state, std::size_t slot, float value) {
        std::memcpy(state.data() + 4 * slot, &value, 4);
    };
    const auto file = ReadBytes(BRUMHOLD_SOURCE_DIR "/presets/lead.fxp");
    ASSERT_GT(file.size(), 260u);
    const std::vector<unsigned char> lead(file.end() - 260, file.end());
    std::vector<unsigned char> saved = ReadBytes(BRUMHOLD_SOURCE_DIR "/presets/clean.fxp");
    saved.erase(saved.begin(), saved.end() - 260);
    std::vector<unsigned char> expected = lead;
    for (auto* state : {&saved, &expected}) {
        setSlot(*state, 20, 1.0f);   // Oversample 2x
        setSlot(*state, 21, 1.0f);   // Quality High
        setSlot(*state, 22, -6.0f);  // Input, as its difference from 0 dB
    }
    WriteBytes(StatePath(), saved);
    Child program = StartProgram({"--headless", "--no-connect", "--preset", BRUMHOLD_SOURCE_DIR "/presets/lead.fxp"});
    ASSERT_TRUE(WaitFor([&] { return observer.Ports().size() == 4; })) << ProgramLog();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0) << ProgramLog();
    EXPECT_EQ(ReadBytes(StatePath()), expected);
}

// The player's IR in the saved state: kept across restarts and under a
// preset that carries no cabinet; a damaged one is refused, the settings
// restored without it and the file set aside so the IR is not lost.
TEST_F(Standalone, KeepsTheUserIrInItsStateAndSetsADamagedOneAside) {
    Observer observer;
    ASSERT_TRUE(observer.Ok());
    auto runOnce = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--no-connect"});
        Child program = StartProgram(args);
        EXPECT_TRUE(WaitFor([&] { return observer.Ports().size() == 4; })) << ProgramLog();
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0) << ProgramLog();
        EXPECT_TRUE(WaitFor([&] { return observer.Ports().empty(); }));
        return ReadBytes(StatePath());
    };
    auto ir = std::make_shared<cabinet::UserImpulse>();
    ir->name = "room.wav";
    ir->sample_rate = 96000;
    ir->left = {1.0f, -0.5f, 0.25f, 0.125f};
    const std::vector<unsigned char> record = cabinet::EncodeCabinetRecord({ir});
    const auto clean = ReadBytes(BRUMHOLD_SOURCE_DIR "/presets/clean.fxp");
    std::vector<unsigned char> chunk(clean.end() - 260, clean.end());
    const float user = 5;  // Cabinet: User
    std::memcpy(chunk.data() + 4 * 26, &user, 4);
    std::vector<unsigned char> state = chunk;
    state.insert(state.end(), record.begin(), record.end());

    WriteBytes(StatePath(), state);
    EXPECT_EQ(runOnce({}), state);
    const auto lead = ReadBytes(BRUMHOLD_SOURCE_DIR "/presets/lead.fxp");
    std::vector<unsigned char> expected(lead.end() - 260, lead.end());
    std::memcpy(expected.data() + 4 * 26, &user, 4);  // the cabinet kept, as the rig is
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(runOnce({"--preset", BRUMHOLD_SOURCE_DIR "/presets/lead.fxp"}), expected);
    EXPECT_EQ(WithoutXruns(ProgramLog()), "");

    std::vector<unsigned char> damaged = state;
    damaged.back() ^= 1;  // the record's check
    WriteBytes(StatePath(), damaged);
    EXPECT_EQ(runOnce({}), chunk);
    EXPECT_NE(ProgramLog().find("holds a damaged cabinet"), std::string::npos) << ProgramLog();
    EXPECT_EQ(ReadBytes(StatePath().string() + ".bad"), damaged);
}

// A closed terminal and SIGQUIT end the program as Ctrl-C and SIGTERM do.
TEST_F(Standalone, SavesAndQuitsOnEveryQuitSignal) {
    Observer observer;
    ASSERT_TRUE(observer.Ok());
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        std::filesystem::remove(StatePath());
        Child program = StartProgram({"--headless", "--no-connect"});
        ASSERT_TRUE(WaitFor([&] { return observer.Ports().size() == 4; })) << ProgramLog();
        program.Signal(signal);
        EXPECT_EQ(program.Wait(10s), 0) << strsignal(signal) << ": " << ProgramLog();
        EXPECT_EQ(ReadBytes(StatePath()).size(), 260u) << strsignal(signal);
        ASSERT_TRUE(WaitFor([&] { return observer.Ports().empty(); }));
    }
}

// A second instance runs under the name the server gives it, says so, and
// keeps its settings apart: whichever quits last, the first one's stay.
TEST_F(Standalone, TwoInstancesKeepTheirOwnStates) {
    Observer observer;
    ASSERT_TRUE(observer.Ok());
    const auto preset = ReadBytes(BRUMHOLD_SOURCE_DIR "/presets/lead.fxp");
    ASSERT_GT(preset.size(), 260u);
    const std::vector<unsigned char> chunk(preset.end() - 260, preset.end());

    Child first = StartProgram({"--headless", "--no-connect", "--preset", BRUMHOLD_SOURCE_DIR "/presets/lead.fxp"});
    ASSERT_TRUE(WaitFor([&] { return observer.Ports().size() == 4; })) << ProgramLog();
    Child second = StartProgram({"--headless", "--no-connect"});
    ASSERT_TRUE(WaitFor([&] { return observer.Ports("Brumhold-01").size() == 4; })) << ProgramLog();
    // The ports can show before the line is written: wait for it too.
    const std::string renamed = "the JACK client name Brumhold is taken: running as Brumhold-01, with the settings in " +
                                StatePath("state-Brumhold-01.bin").string();
    EXPECT_TRUE(WaitFor([&] { return ProgramLog().find(renamed) != std::string::npos; })) << ProgramLog();
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(10s), 0);
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(10s), 0);
    EXPECT_EQ(ReadBytes(StatePath()), chunk);
    const auto secondState = ReadBytes(StatePath("state-Brumhold-01.bin"));
    EXPECT_EQ(secondState.size(), 260u);
    EXPECT_NE(secondState, chunk);

    // Each starts from its own state the next time.
    Child again = StartProgram({"--headless", "--no-connect"});
    ASSERT_TRUE(WaitFor([&] { return observer.Ports().size() == 4; })) << ProgramLog();
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Wait(10s), 0);
    EXPECT_EQ(ReadBytes(StatePath()), chunk);
}

// Settings that cannot be saved (here the settings folder is a file) are
// said once, and the program's exit status says so too.
TEST_F(Standalone, SaysOnceAndFailsWhenItsSettingsCannotBeSaved) {
    WriteBytes(dir_ / "config" / "brumhold", {});
    Observer observer;
    ASSERT_TRUE(observer.Ok());
    Child program = StartProgram({"--headless", "--no-connect"});
    ASSERT_TRUE(WaitFor([&] { return observer.Ports().size() == 4; })) << ProgramLog();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 1) << ProgramLog();
    const std::string log = WithoutXruns(ProgramLog());
    EXPECT_EQ(log.rfind("brumhold-standalone: the settings were not saved to " + StatePath().string() + ": ", 0), 0u)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// A server that keeps its periods' time whatever the clients do, at 16
// frames a period, and a client that takes longer than that every period:
// xruns by the hundred, which the program sums up.
class StandaloneUnderXruns : public JackFixture {
protected:
    StandaloneUnderXruns() {
        period_ = 16;
        synchronous_ = false;
    }
};

class SlowClient {
public:
    SlowClient() : client_(jack_client_open("slow", JackNoStartServer, nullptr)) {
        if (!client_) return;
        jack_set_process_callback(client_, &SlowClient::Process, nullptr);
        ok_ = jack_activate(client_) == 0;
    }
    ~SlowClient() {
        if (client_) jack_client_close(client_);
    }
    bool Ok() const { return ok_; }

private:
    static int Process(jack_nframes_t, void*) {
        usleep(1000);  // three periods
        return 0;
    }
    jack_client_t* client_;
    bool ok_ = false;
};

TEST_F(StandaloneUnderXruns, ReportsThemAtMostOnceASecondAndTheTotalAtTheEnd) {
    Observer observer;
    ASSERT_TRUE(observer.Ok());
    Child program = StartProgram({"--headless", "--no-connect"});
    ASSERT_TRUE(WaitFor([&] { return observer.Ports().size() == 4; })) << ProgramLog();
    const auto start = std::chrono::steady_clock::now();
    {
        SlowClient slow;
        ASSERT_TRUE(slow.Ok());
        std::this_thread::sleep_for(3s);
    }
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0) << ProgramLog();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::vector<std::string> lines;
    std::string log = ProgramLog(), line;
    for (char ch : log) {
        if (ch != '\n') {
            line += ch;
        } else if (line.find(" xrun") != std::string::npos) {
            lines.push_back(line);
            line.clear();
        } else {
            line.clear();
        }
    }
    ASSERT_GE(lines.size(), 2u) << log;
    // Lines a second apart at most, then the total.
    EXPECT_LE(static_cast<double>(lines.size() - 1), seconds + 1) << log;
    long reported = 0, total = 0;
    const std::string prefix = "brumhold-standalone: ";
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_EQ(lines[i].rfind(prefix, 0), 0u) << lines[i];
        reported += std::stol(lines[i].substr(prefix.size()));
    }
    ASSERT_EQ(lines.back().rfind(prefix, 0), 0u) << lines.back();
    std::size_t end = 0;
    total = std::stol(lines.back().substr(prefix.size()), &end);
    EXPECT_EQ(lines.back().substr(prefix.size() + end), " xruns in all") << lines.back();
    EXPECT_GE(total, reported);
    EXPECT_GE(total, 100) << "the slow client brought too few xruns to tell";
}

// More ports than the program has is a mistake, not a wrap-around; so is
// a footswitch setting MIDI has no such number for.
TEST(StandaloneCommandLine, RefusesWhatItCannotDo) {
    auto dir = std::filesystem::path(BRUMHOLD_TEST_WORK) / ("command-line-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto log = (dir / "program.log").string();
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--in", "a:1", "--in", "a:2", "--in", "a:3"}, "more --in than the two inputs"},
        {{"--out", "a:1", "--out", "a:2", "--out", "a:3"}, "more --out than the two outputs"},
        {{"--midi-channel", "0"}, "--midi-channel takes omni or a channel 1 to 16, not 0"},
        {{"--midi-channel", "17"}, "--midi-channel takes omni or a channel 1 to 16, not 17"},
        {{"--midi-channel", "all"}, "--midi-channel takes omni or a channel 1 to 16, not all"},
        {{"--next-cc", "120"}, "--next-cc takes a controller number 0 to 119, not 120"},
        {{"--previous-cc", "-1"}, "--previous-cc takes a controller number 0 to 119, not -1"},
        {{"--mute-cc", "1e2"}, "--mute-cc takes a controller number 0 to 119, not 1e2"},
        {{"--mute-cc", ""}, "--mute-cc takes a controller number 0 to 119, not "},
        {{"--next-cc"}, "--next-cc needs a value"},
        {{"--mute-cc", "80"}, "--next-cc, --previous-cc and --mute-cc need three different controllers (now 81, 80 and 80)"},
        {{"--no-midi", "--next-cc", "20"}, "--no-midi cannot be combined with --midi-channel or the --*-cc options"},
    };
    for (const auto& [args, message] : cases) {
        std::vector<std::string> argv{BRUMHOLD_STANDALONE, "--headless"};
        argv.insert(argv.end(), args.begin(), args.end());
        Child program(argv, {"XDG_CONFIG_HOME=" + (dir / "config").string()}, log);
        EXPECT_EQ(program.Wait(10s), 2) << message;
        auto bytes = ReadBytes(log);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind("brumhold-standalone: " + message + "\nusage:", 0), 0u)
            << std::string(bytes.begin(), bytes.end());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));
    std::filesystem::remove_all(dir);
}

TEST(StandaloneWithoutServer, SaysHowToStartOneAndFails) {
    auto dir = std::filesystem::path(BRUMHOLD_TEST_WORK) / ("no-server-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto log = (dir / "program.log").string();
    Child program({BRUMHOLD_STANDALONE, "--headless"},
                  {"JACK_DEFAULT_SERVER=brumhold-none-" + std::to_string(getpid()),
                   "XDG_CONFIG_HOME=" + (dir / "config").string()},
                  log);
    EXPECT_EQ(program.Wait(10s), 1);
    auto bytes = ReadBytes(log);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "brumhold-standalone: no JACK server is running: start one with `jackd -d alsa` or a session "
              "manager, or run under PipeWire's JACK\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));  // nothing saved
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace standalone_test
