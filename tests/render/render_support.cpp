/*
 * Starts the tool as a child process with its outputs sent to files or a terminal, and provides
 * the audio, byte and preset helpers that tests use to prepare inputs and check results. RunTool,
 * RunOnTerminal and Start share Spawn; the first two wait for the process and collect its text,
 * while a process from Start has to be passed to Wait. The child gets this process's environment,
 * so a variable set with setenv before a run reaches the tool. A process that cannot be started
 * throws; one that fails is reported by its status.
 */
#include "render_support.h"

#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace render_test {

TempDir::TempDir() {
    // mkdtemp overwrites the X's in place, so it needs a writable buffer, which then holds the
    // real path.
    std::string pattern = (fs::temp_directory_path() / "render-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool TempDir::AnyHidden(const fs::path& folder) const {
    for (const std::string& name : Names(folder))
        if (name.front() == '.') return true;
    return false;
}

std::vector<std::string> RunResult::ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns without waiting for the child, whose ID the caller has to wait on. errFlags is a
// parameter because a terminal is opened as it is, not created or truncated.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err, int errFlags) {
    std::vector<std::string> all = {RENDER_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, so all must not change from here until the spawn.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), errFlags, 0644);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start " + all[0]);
    return pid;
}

pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    return Spawn(args, out.string(), err.string(), O_WRONLY | O_CREAT | O_TRUNC);
}

}  // namespace

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A kill by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

RunResult RunTool(const std::vector<std::string>& args) {
    // Created under TMPDIR when a test has set it, and removed before RunTool returns, so a test
    // that then looks into that folder does not find it.
    TempDir logs;
    RunResult result;
    result.status = Wait(Spawn(args, logs / "out", logs / "err"));
    result.out = ReadText(logs / "out");
    result.err = ReadText(logs / "err");
    return result;
}

RunResult RunOnTerminal(const std::vector<std::string>& args, const std::function<void(pid_t)>& meanwhile) {
    // O_NOCTTY keeps the test from taking the pseudo-terminal as its controlling terminal. grantpt
    // and unlockpt must both succeed before the other end can be opened.
    int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
        throw std::runtime_error("no pseudo-terminal");
    TempDir logs;
    RunResult result;
    pid_t pid = Spawn(args, (logs / "out").string(), ptsname(terminal), O_WRONLY | O_NOCTTY);
    // Read as the tool writes, so a full terminal never holds it up, until it closes its end (EIO).
    std::thread reader([&] {
        char buffer[4096];
        for (;;) {
            ssize_t got = read(terminal, buffer, sizeof buffer);
            if (got > 0)
                result.err.append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
    });
    meanwhile(pid);
    result.status = Wait(pid);
    // Joined before the close and the return: until then the thread may still use the descriptor
    // and append to result.err.
    reader.join();
    close(terminal);
    result.out = ReadText(logs / "out");
    return result;
}

pid_t Start(const std::vector<std::string>& args, const fs::path& log) {
    // Standard error gets a file of its own beside the log: run.log.err for run.log.
    return Spawn(args, log, log.string() + ".err");
}

void WriteAudio(const fs::path& path, const Audio& audio) {
    SF_INFO info{};
    info.samplerate = audio.rate;
    info.channels = audio.channels;
    info.format = audio.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    sf_writef_double(file, audio.samples.data(), static_cast<sf_count_t>(audio.Frames()));
    sf_close(file);
}

Audio ReadAudio(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw std::runtime_error("cannot read " + path.string() + ": " + sf_strerror(nullptr));
    Audio audio;
    audio.format = info.format;
    audio.rate = info.samplerate;
    audio.channels = info.channels;
    audio.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, audio.samples.data(), info.frames);
    sf_close(file);
    return audio;
}

Audio Tone(int rate, int channels, double seconds, int format) {
    Audio audio;
    audio.format = format;
    audio.rate = rate;
    audio.channels = channels;
    auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        // Two sines under a decay; the sum cannot pass 0.25 * 1.5 = 0.375, well below full scale.
        double pluck = 0.25 * std::exp(-3.0 * t) * (std::sin(2 * M_PI * 110 * t) + 0.5 * std::sin(2 * M_PI * 330 * t));
        // Channels after the first have half its level, so swapped channels can be told apart.
        for (int c = 0; c < channels; ++c) audio.samples.push_back(c == 0 ? pluck : 0.5 * pluck);
    }
    return audio;
}

std::vector<unsigned char> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    // On a FIFO this open blocks until a reader appears, so there it needs a thread of its own.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::int32_t BigEndianAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    // at() throws when the bytes end before the field does. 00 00 01 04 gives 260.
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | bytes.at(offset + i);
    return static_cast<std::int32_t>(value);
}

// The instance comes from the module's entry point and is opened before its sample rate and block
// size are set. module_ is declared first, so the instance is destroyed before the module it came
// from.
FreshPlugin::FreshPlugin() {
    std::string error;
    module_ = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
    if (!module_) throw std::runtime_error(error);
    instance_ = host::PluginInstance::Create(module_->Entry());
    if (!instance_) throw std::runtime_error("no instance");
    instance_->Open();
    instance_->SetSampleRate(48000.0f);
    instance_->SetBlockSize(512);
}

void FreshPlugin::Restore(const fs::path& presetFile) {
    std::vector<unsigned char> bytes = ReadBytes(presetFile);
    bool bank = presetFile.extension() == ".fxb";
    // The chunk's size is at 56 in a program and 156 in a bank, with the data right after it. The
    // extension alone decides which, so it has to match the contents.
    std::size_t sizeAt = bank ? 156 : 56;
    auto size = static_cast<std::size_t>(BigEndianAt(bytes, sizeAt));
    std::vector<unsigned char> chunk(bytes.begin() + static_cast<std::ptrdiff_t>(sizeAt + 4),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(sizeAt + 4 + size));
    instance_->SetChunk(chunk, !bank);
}

std::string FreshPlugin::Display(int index) { return instance_->Text(effGetParamDisplay, index); }


void SetTwoCues(SNDFILE* file) {
    // Room for two cues instead of the library's default hundred; the size passed to sf_command is
    // that of this same type.
    SF_CUES_VAR(2) cues{};
    cues.cue_count = 2;
    for (std::uint32_t i = 0; i < 2; ++i) {
        cues.cue_points[i].indx = static_cast<std::int32_t>(i + 1);
        cues.cue_points[i].position = cues.cue_points[i].sample_offset = 1000 * (i + 1);
        cues.cue_points[i].fcc_chunk = 0x61746164;  // 'data'
    }
    sf_command(file, SFC_SET_CUE, &cues, sizeof cues);
}

}  // namespace render_test
