// Many files at once: output names, parallel jobs that sound exactly like
// one job, a failing file that does not stop the others, a batch ended by a
// signal that leaves nothing half-written behind, the progress bar, bundled
// options, and the --info description.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <sstream>
#include <thread>

#include "render_support.h"

namespace render_test {
namespace {

TEST(Batch, NamesParallelJobsAndFailuresPerFile) {
    TempDir dir;
    WriteAudio(dir / "take1.wav", Tone(48000, 1, 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    WriteAudio(dir / "take2.aiff", Tone(44100, 2, 0.4, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    WriteAudio(dir / "take3.flac", Tone(96000, 1, 0.3, SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
    ASSERT_EQ(RunTool({"--save-preset", (dir / "crunch.fxp").string(), "-p", "Gain=@0.5"}).status, 0);
    const std::vector<std::string> inputs = {(dir / "take1.wav").string(), (dir / "take2.aiff").string(),
                                             (dir / "take3.flac").string()};

    std::vector<std::string> serial = {"-q", "--preset", (dir / "crunch.fxp").string(), "-o",
                                       (dir / "serial").string() + "/"};
    std::vector<std::string> parallel = {"--preset", (dir / "crunch.fxp").string(),    "-j", "3",
                                         "-o",       (dir / "parallel").string() + "/"};
    serial.insert(serial.end(), inputs.begin(), inputs.end());
    parallel.insert(parallel.end(), inputs.begin(), inputs.end());
    ASSERT_EQ(RunTool(serial).status, 0);
    RunResult run = RunTool(parallel);
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> names = {"take1.crunch.wav", "take2.crunch.aiff", "take3.crunch.flac"};
    EXPECT_EQ(dir.Names(dir / "parallel"), names);
    for (const std::string& name : names)
        EXPECT_EQ(ReadBytes(dir / "serial" / name), ReadBytes(dir / "parallel" / name)) << name;
    // One report line per file, in input order.
    EXPECT_NE(run.out.find("take1.wav -> " + (dir / "parallel/take1.crunch.wav").string() + ": peak "),
              std::string::npos);
    EXPECT_LT(run.out.find("take1.wav"), run.out.find("take3.flac"));
    EXPECT_NE(run.out.find("x real time"), std::string::npos);

    // Without a preset the module names the sound, beside each input; a bad file fails alone.
    RunResult mixed = RunTool({"-q", "-j", "2", inputs[0], (dir / "missing.wav").string(), inputs[2]});
    EXPECT_EQ(mixed.status, 1);
    ASSERT_EQ(mixed.ErrLines().size(), 1u) << mixed.err;
    EXPECT_NE(mixed.err.find("missing.wav: no such file"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "take1.brumhold.wav"));
    EXPECT_TRUE(fs::exists(dir / "take3.brumhold.flac"));
}

TEST(Batch, EverySignalThatEndsTheToolRemovesItsTemporaryFiles) {
    TempDir dir;
    WriteAudio(dir / "short.wav", Tone(48000, 1, 0.2, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    // A long take at a high rate with the heaviest oversampling takes seconds to render.
    WriteAudio(dir / "long1.wav", Tone(96000, 1, 60.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    fs::create_symlink(dir / "long1.wav", dir / "long2.wav");
    for (int signal : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        fs::path out = dir / ("out" + std::to_string(signal));
        fs::create_directory(out);
        pid_t pid = Start({"-j", "2", "-p", "Oversample=8x", "-o", out.string(), (dir / "short.wav").string(),
                           (dir / "long1.wav").string(), (dir / "long2.wav").string()},
                          dir / "log");

        // Stop once the short file is done and both long ones are under way.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto started = [&] { return fs::exists(out / "short.brumhold.wav") && dir.Names(out).size() == 3; };
        while (!started() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(started()) << "the outputs were not started";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, signal);

        EXPECT_EQ(Wait(pid), 128 + signal);
        EXPECT_EQ(dir.Names(out), std::vector<std::string>{"short.brumhold.wav"});
        std::vector<unsigned char> report = ReadBytes(dir / "log"), log = ReadBytes(dir / "log.err");
        std::string outText(report.begin(), report.end()), errText(log.begin(), log.end());
        // The file that was finished is reported; the others are not.
        EXPECT_NE(outText.find("short.wav -> "), std::string::npos) << outText;
        EXPECT_EQ(outText.find("long"), std::string::npos) << outText;
        EXPECT_NE(errText.find(std::string("interrupted by SIG") + sigabbrev_np(signal)), std::string::npos) << errText;
    }
}

// --normalize holds the render in a file of its own beside the output; a
// stop leaves neither that nor the output behind.
TEST(Batch, AnInterruptedNormalizeLeavesNothing) {
    TempDir dir;
    WriteAudio(dir / "long.wav", Tone(96000, 1, 60.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    fs::create_directory(dir / "out");
    pid_t pid = Start({"--normalize", "-p", "Oversample=8x", "-o", (dir / "out").string() + "/",
                       (dir / "long.wav").string()},
                      dir / "log");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dir.Names(dir / "out").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(dir.Names(dir / "out").empty()) << "the output was not started";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGINT);
    EXPECT_EQ(Wait(pid), 128 + SIGINT);
    EXPECT_TRUE(dir.Names(dir / "out").empty());
}

TEST(Batch, ProgressEndsAtTheFinalCountOnATerminal) {
    TempDir dir;
    WriteAudio(dir / "take.wav", Tone(96000, 1, 10.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    fs::path out = dir / "out";
    std::vector<std::string> args = {"-p", "Oversample=8x", "-o", out.string() + "/", (dir / "missing.wav").string()};
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        fs::create_symlink(dir / "take.wav", dir / name);
        args.push_back((dir / name).string());
    }
    // The bar shows once the work has lasted half a second: the run is
    // suspended for longer than that (as Ctrl-Z and fg do) once it renders.
    RunResult run = RunOnTerminal(args, [&](pid_t pid) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(fs::exists(out) && dir.AnyHidden(out)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(pid, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        kill(pid, SIGCONT);
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("missing.wav: no such file"), std::string::npos) << run.err;
    // The bar's last state stays on the terminal, with every file counted.
    std::size_t last = run.err.rfind("files");
    ASSERT_NE(last, std::string::npos) << "no progress bar was drawn";
    std::size_t begin = run.err.rfind('[', last);
    EXPECT_EQ(run.err.substr(begin, last - begin), "[##############################] 100%  4/4 ");
    EXPECT_EQ(dir.Names(out), (std::vector<std::string>{"a.brumhold.wav", "b.brumhold.wav", "c.brumhold.wav"}));
}

TEST(Batch, ShortOptionsBundle) {
    TempDir dir;
    WriteAudio(dir / "take.wav", Tone(48000, 1, 0.2, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    for (int round = 0; round < 2; ++round) {
        RunResult run = RunTool({"-qfj2", "-o" + (dir / "out.wav").string(), (dir / "take.wav").string()});
        EXPECT_EQ(run.status, 0) << run.err;  // the second round replaces the first's output
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(fs::exists(dir / "out.wav"));
}

// Whether some line holds these words one after another, however spaced.
bool HasLine(const std::string& text, const std::vector<std::string>& words) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<std::string> tokens{std::istream_iterator<std::string>(in), {}};
        if (std::search(tokens.begin(), tokens.end(), words.begin(), words.end()) != tokens.end()) return true;
    }
    return false;
}

TEST(Info, DescribesTheModuleAndItsParameters) {
    RunResult run = RunTool({"--info", "-p", "Oversample=2x", "-p", "Quality=High"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::vector<std::string>> expected = {
        {"Effect:", "Brumhold", "(Guitar", "Preamp)"},
        {"Vendor:", "ostrik"},
        {"Unique", "ID:", "KZ47", "(0x4B5A3437)"},
        {"VST", "version:", "2400"},
        {"program", "chunks,"},
        {"Latency:", "13", "samples"},
        {"1", "Input", "HP", "Resonance", "0.00", "dB"},
        {"9", "Oversample", "2x"},
        {"10", "Quality", "High"},
    };
    for (const auto& words : expected) EXPECT_TRUE(HasLine(run.out, words)) << words[0] << "\n" << run.out;
}

}  // namespace
}  // namespace render_test
