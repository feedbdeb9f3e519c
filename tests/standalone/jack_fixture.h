// A JACK server of the test's own (synchronous, the dummy backend at 48 kHz,
// 256 frames per period, under a private name, unless a test asks for
// another) and the standalone program run against it as a user runs it.
// Both die with the test process.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

namespace standalone_test {

inline constexpr unsigned kRate = 48000;
inline constexpr unsigned kPeriod = 256;

// A started child process; killed (SIGKILL) if still running when destroyed.
class Child {
public:
    Child() = default;
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& logPath);
    ~Child();
    Child(Child&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    Child& operator=(Child&& other) noexcept;

    bool Running() const { return pid_ > 0; }
    void Signal(int signal) const;
    // The exit status (128 + signal for a signal), or -1 after the timeout.
    int Wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
};

class JackFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with args; its stderr goes to a log file. Without
    // a display unless asked for one (the test's own, or the one env names).
    Child StartProgram(const std::vector<std::string>& args, bool display = false,
                       const std::vector<std::string>& env = {});
    std::string ProgramLog() const;
    void StopServer();

    // The server a fixture derived from this one asks for, set in its constructor.
    unsigned period_ = kPeriod;
    bool synchronous_ = true;

    std::string server_;
    std::filesystem::path dir_;  // the test's own folder, holding the config home
    std::filesystem::path StatePath(const std::string& file = "state.bin") const {
        return dir_ / "config" / "brumhold" / file;
    }

private:
    Child jackd_;
};

// A log of the program without its xrun reports, which a busy machine brings.
std::string WithoutXruns(const std::string& log);

// Reads a whole file; empty when it does not exist.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// Polls until done() is true or the timeout passes; returns done().
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace standalone_test
