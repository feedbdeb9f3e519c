/*
 * Runs a private JACK server and the tested program as child processes, and gives the tests
 * polling and file helpers. SetUp makes a fresh folder, puts the server's name in the environment
 * and waits until a client can join; StartProgram's children inherit that name. Output goes to log
 * files in the folder, which ProgramLog reads back. TearDown ends the server before it removes the
 * folder.
 */
#include "standalone/jack_fixture.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <jack/jack.h>

namespace standalone_test {

namespace fs = std::filesystem;

namespace {

void Quiet(const char*) {}

}  // namespace

Child::Child(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& logPath) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The death signal survives execv, but it is not sent for a parent that died before this
        // call; comparing getppid() with the pid taken before the fork catches that case.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        // putenv keeps the pointer rather than a copy; the strings live in the child's copy of
        // memory until execv. For a repeated name, the later entry wins.
        for (const auto& entry : env) putenv(const_cast<char*>(entry.c_str()));
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process.
        _exit(127);
    }
}

Child::~Child() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// The swap hands the old process to other, whose destructor kills it if it is still running.
Child& Child::operator=(Child&& other) noexcept {
    std::swap(pid_, other.pid_);
    return *this;
}

void Child::Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
}

int Child::Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    int status = 0;
    bool done = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
    if (!done) return -1;
    // Once reaped, the pid may be reused, so it is forgotten here to keep Signal and the
    // destructor off a stranger. A SIGTERM death returns 128 + 15 = 143.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void JackFixture::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // JACK keeps server names short; each test runs in a process of its own.
    server_ = "bh-" + std::to_string(getpid());
    dir_ = fs::path(BRUMHOLD_TEST_WORK) / (std::string(info->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("JACK_DEFAULT_SERVER", server_.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    // Synchronous: the server waits for every client each period, so a busy
    // machine delays a period rather than dropping one.
    std::vector<std::string> args{BRUMHOLD_JACKD, "-n", server_, "-S", "-d", "dummy", "-r", std::to_string(kRate),
                                  "-p", std::to_string(period_)};
    // Index 3 is "-S", after the program, "-n" and the name; keep this in step with the list
    // above.
    if (!synchronous_) args.erase(args.begin() + 3);
    jackd_ = Child(args, {}, (dir_ / "jackd.log").string());
    jack_set_error_function(&Quiet);  // the probes' failures are expected
    bool up = WaitFor([&] {
        jack_client_t* probe = jack_client_open("probe", JackNoStartServer, nullptr);
        if (probe) jack_client_close(probe);
        return probe != nullptr;
    });
    jack_set_error_function(nullptr);
    ASSERT_TRUE(up) << "the dummy JACK server " << server_ << " did not start";
}

void JackFixture::TearDown() {
    StopServer();
    if (!HasFailure()) fs::remove_all(dir_);
}

void JackFixture::StopServer() {
    jackd_.Signal(SIGTERM);
    // A server that outlasts SIGTERM is killed through the assigned empty Child. A second call, as
    // from TearDown after a test stopped the server, does nothing.
    if (jackd_.Wait(std::chrono::seconds(5)) < 0) jackd_ = Child();
}

Child JackFixture::StartProgram(const std::vector<std::string>& args, bool display,
                                const std::vector<std::string>& env) {
    std::vector<std::string> argv{BRUMHOLD_STANDALONE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment{"XDG_CONFIG_HOME=" + (dir_ / "config").string()};
    if (!display) environment.push_back("DISPLAY=");
    environment.insert(environment.end(), env.begin(), env.end());
    return Child(argv, environment, (dir_ / "program.log").string());
}

std::string JackFixture::ProgramLog() const {
    auto bytes = ReadBytes(dir_ / "program.log");
    return std::string(bytes.begin(), bytes.end());
}

std::string WithoutXruns(const std::string& log) {
    std::string kept, line;
    for (char ch : log) {
        line += ch;
        if (ch != '\n') continue;
        if (line.find(" xrun") == std::string::npos) kept += line;
        line.clear();
    }
    // What follows the last newline is kept unfiltered, even if it mentions an xrun.
    return kept + line;
}

std::vector<unsigned char> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace standalone_test
