// --cabinet in the standalone program: a built-in by name or an IR file, set
// over the saved state and a preset and saved with the state; a file that
// cannot be used stops the program before it joins the server.
#include <cmath>
#include <csignal>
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

constexpr std::size_t kChunk = 260;
constexpr std::size_t kCabinetSlot = 26;

float Slot(const std::vector<unsigned char>& state, std::size_t slot) {
    float value = 0;
    std::memcpy(&value, state.data() + 4 * slot, 4);
    return value;
}

void SetSlot(std::vector<unsigned char>& state, std::size_t slot, float value) {
    std::memcpy(state.data() + 4 * slot, &value, 4);
}

// A little WAV file of 32-bit floats: a decaying ring, mono, 48 kHz.
std::vector<unsigned char> RingWav(std::uint32_t frames) {
    std::vector<unsigned char> bytes(44 + 4 * std::size_t{frames});
    auto put = [&](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    std::memcpy(&bytes[0], "RIFF", 4);
    put(4, 36 + 4 * frames, 4);
    std::memcpy(&bytes[8], "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 3, 2);  // IEEE float
    put(22, 1, 2);
    put(24, 48000, 4);
    put(28, 48000 * 4, 4);
    put(32, 4, 2);
    put(34, 32, 2);
    std::memcpy(&bytes[36], "data", 4);
    put(40, 4 * frames, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float v = static_cast<float>(std::exp(-0.002 * i) * std::cos(0.3 * i));
        std::memcpy(&bytes[44 + 4 * std::size_t{i}], &v, 4);
    }
    return bytes;
}

// The program's ports, as a client of the test's own sees them.
class Observer {
public:
    Observer() : client_(jack_client_open("observer", JackNoStartServer, nullptr)) {}
    ~Observer() {
        if (client_) jack_client_close(client_);
    }
    std::size_t Ports() const {
        const char** ports = client_ ? jack_get_ports(client_, "^Brumhold:", JACK_DEFAULT_AUDIO_TYPE, 0) : nullptr;
        std::size_t count = 0;
        while (ports && ports[count]) ++count;
        if (ports) jack_free(ports);
        return count;
    }

private:
    jack_client_t* client_;
};

class StandaloneCabinet : public JackFixture {
protected:
    // Runs the program until its ports show, ends it and returns what it saved.
    std::vector<unsigned char> RunOnce(std::vector<std::string> args) {
        Observer observer;
        args.insert(args.begin(), {"--headless", "--no-connect"});
        Child program = StartProgram(args);
        EXPECT_TRUE(WaitFor([&] { return observer.Ports() == 4; })) << ProgramLog();
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0) << ProgramLog();
        EXPECT_TRUE(WaitFor([&] { return observer.Ports() == 0; }));
        return ReadBytes(StatePath());
    }
};

TEST_F(StandaloneCabinet, TheCabinetWinsOverTheSavedStateAndIsSavedWithIt) {
    const std::vector<unsigned char> defaults = RunOnce({});
    ASSERT_EQ(defaults.size(), kChunk);

    // A built-in by name, in any case, over a saved state with another one.
    std::vector<unsigned char> saved = defaults, expected = defaults;
    SetSlot(saved, kCabinetSlot, 2.0f);     // 2x12 Combo
    SetSlot(saved, 22, -6.0f);              // Input -6 dB, which stays
    SetSlot(expected, kCabinetSlot, 3.0f);  // 4x12 Closed
    SetSlot(expected, 22, -6.0f);
    WriteBytes(StatePath(), saved);
    EXPECT_EQ(RunOnce({"--cabinet", "4X12 closed"}), expected);

    // A file is the User cabinet, its IR in the state after the chunk; it
    // plays from the state in later runs, with the file gone, and a preset
    // without a cabinet of its own keeps it.
    const std::filesystem::path file = dir_ / "ring.wav";
    WriteBytes(file, RingWav(2400));
    const std::vector<unsigned char> user = RunOnce({"--cabinet", file.string()});
    ASSERT_GT(user.size(), kChunk);
    EXPECT_EQ(Slot(user, kCabinetSlot), 5.0f);
    cabinet::CabinetRecord record;
    std::size_t used = 0;
    std::string reason;
    ASSERT_EQ(cabinet::ReadCabinetRecord(user.data() + kChunk, user.size() - kChunk, record, used, reason),
              cabinet::RecordRead::kOk)
        << reason;
    ASSERT_TRUE(record.user);
    EXPECT_EQ(record.user->name, "ring.wav");
    EXPECT_EQ(record.user->left.size(), 2400u);
    std::filesystem::remove(file);
    EXPECT_EQ(RunOnce({}), user);
    const std::vector<unsigned char> lead = RunOnce({"--preset", "Lead"});
    EXPECT_EQ(Slot(lead, kCabinetSlot), 5.0f);
    EXPECT_EQ(std::vector<unsigned char>(lead.begin() + kChunk, lead.end()),
              std::vector<unsigned char>(user.begin() + kChunk, user.end()));
    EXPECT_EQ(RunOnce({"--preset", "Lead", "--cabinet", "off"}).size(), kChunk + used);
}

TEST(StandaloneCabinetFile, OneThatCannotBeUsedStopsTheProgramBeforeItStarts) {
    auto dir = std::filesystem::path(BRUMHOLD_TEST_WORK) / ("cabinet-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "folder");
    WriteBytes(dir / "damaged.wav",
               {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 2, 0, 0, 0, 1, 0});
    const std::pair<std::string, std::string> cases[] = {
        {"missing.wav",
         "no such file, nor a built-in cabinet (Off, 1x12 Open Back, 2x12 Combo, 4x12 Closed, Small Combo)"},
        {"damaged.wav", "the fmt chunk is too short"},
        {"folder", "a folder, not an impulse-response file"},
    };
    const auto log = (dir / "program.log").string();
    for (const auto& [name, reason] : cases) {
        const std::string path = (dir / name).string();
        // No server runs: the file is refused before the program looks for one.
        Child program({BRUMHOLD_STANDALONE, "--headless", "--cabinet", path},
                      {"JACK_DEFAULT_SERVER=brumhold-none-" + std::to_string(getpid()),
                       "XDG_CONFIG_HOME=" + (dir / "config").string()},
                      log);
        EXPECT_EQ(program.Wait(10s), 2) << name;
        const auto bytes = ReadBytes(log);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                  "brumhold-standalone: --cabinet " + path + ": " + reason + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace standalone_test
