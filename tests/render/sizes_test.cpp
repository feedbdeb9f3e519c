// Outputs past what a container's 32-bit sizes count: a WAV render is
// written as RF64, an AIFF one refused before any work, decided from the
// planned length (here against a limit lowered for the test, so that small
// files reach it); and no write that fails is reported as a success.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/resource.h>

#include "render_support.h"

namespace render_test {
namespace {

// The tool's limit for files with 32-bit sizes, lowered while this lives.
class LoweredLimit {
public:
    explicit LoweredLimit(std::uint64_t bytes) {
        setenv("BRUMHOLD_RENDER_SIZE_LIMIT", std::to_string(bytes).c_str(), 1);
    }
    ~LoweredLimit() { unsetenv("BRUMHOLD_RENDER_SIZE_LIMIT"); }
    LoweredLimit(const LoweredLimit&) = delete;
    LoweredLimit& operator=(const LoweredLimit&) = delete;
};

struct SizeCase {
    const char* name;
    const char* input;
    int format;
    std::vector<std::string> options;
    int expected;         // the output's libsndfile container, or 0 when refused
    const char* message;  // the line on stderr when refused
};

// A half-second 16-bit mono take at 48 kHz: 24000 frames, 48000 bytes of
// samples; written as pcm24 72000 bytes, as float 96000.
TEST(Sizes, PastTheLimitWavBecomesRf64AndAiffIsRefused) {
    const std::vector<SizeCase> cases = {
        {"WAV that fits", "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, {"--tail", "0"}, SF_FORMAT_WAV, ""},
        {"WAV grown to float",
         "take.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         {"--tail", "0", "--format", "float"},
         SF_FORMAT_RF64,
         ""},
        {"WAV grown by its tail", "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, {"--tail", "0.2"}, SF_FORMAT_RF64, ""},
        {"extensible WAV grown", "take.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, {"--tail", "0.2"}, SF_FORMAT_RF64, ""},
        {"AIFF that fits", "take.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, {"--tail", "0"}, SF_FORMAT_AIFF, ""},
        {"AIFF grown",
         "take.aiff",
         SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
         {"--tail", "0", "--format", "float"},
         0,
         "take.aiff: the output would take "},
        {"FLAC has no such limit", "take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, {"--tail", "1"}, SF_FORMAT_FLAC, ""},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Audio take = Tone(48000, 1, 0.5, c.format);
        WriteAudio(dir / c.input, take);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", (dir / "out").string() + "/", (dir / c.input).string()});
        LoweredLimit limit(85000);
        RunResult run = RunTool(args);
        if (c.expected == 0) {
            EXPECT_EQ(run.status, 1);
            ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("more than the "), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("an AIFF file can hold; nothing was rendered"), std::string::npos) << run.err;
            EXPECT_TRUE(dir.Names(dir / "out").empty());
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> names = dir.Names(dir / "out");
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(fs::path(names[0]).extension(), fs::path(c.input).extension());
        Audio output = ReadAudio(dir / "out" / names[0]);
        EXPECT_EQ(output.format & SF_FORMAT_TYPEMASK, c.expected);
        EXPECT_GE(output.Frames(), take.Frames());
    }
}

// The RF64 file holds the same samples and metadata as the WAV file written
// without the limit, and renders again as an input of its own.
TEST(Sizes, Rf64HoldsWhatWavWouldAndReadsAsAnInput) {
    TempDir dir;
    Audio take = Tone(48000, 2, 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    WriteAudio(dir / "take.wav", take);
    RunResult plain = RunTool({"-q", "-o", (dir / "plain.wav").string(), (dir / "take.wav").string()});
    ASSERT_EQ(plain.status, 0) << plain.err;
    {
        LoweredLimit limit(100000);
        RunResult big = RunTool({"-q", "-o", (dir / "big.wav").string(), (dir / "take.wav").string()});
        ASSERT_EQ(big.status, 0) << big.err;
        EXPECT_EQ(big.err, "");
    }
    Audio wav = ReadAudio(dir / "plain.wav"), rf64 = ReadAudio(dir / "big.wav");
    EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(rf64.format, SF_FORMAT_RF64 | SF_FORMAT_PCM_24);
    EXPECT_EQ(rf64.channels, 2);
    EXPECT_EQ(rf64.Frames(), take.Frames() + 24000);
    EXPECT_EQ(rf64.samples, wav.samples);

    // An RF64 input renders; its small output is plain WAV again.
    RunResult again = RunTool({"-q", "-o", (dir / "again").string() + "/", (dir / "big.wav").string()});
    ASSERT_EQ(again.status, 0) << again.err;
    Audio second = ReadAudio(dir / "again" / "big.brumhold.wav");
    EXPECT_EQ(second.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
    EXPECT_EQ(second.Frames(), rf64.Frames() + 24000);
}

// A write the file system refuses (here: past the file size limit, as a
// full disk would) fails the file, and leaves neither output nor temporary.
TEST(Sizes, AFailedWriteIsNoSuccess) {
    TempDir dir;
    WriteAudio(dir / "take.wav", Tone(48000, 2, 2.0, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    for (bool normalize : {false, true}) {
        SCOPED_TRACE(normalize ? "normalised" : "plain");
        std::vector<std::string> args = {"-o", (dir / "out").string() + "/", (dir / "take.wav").string()};
        if (normalize) args.insert(args.begin(), "--normalize");
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = 200000;  // the output takes about 650000 bytes
        setrlimit(RLIMIT_FSIZE, &lowered);
        RunResult run = RunTool(args);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(run.status, 1);
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find("take.wav: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("peak"), std::string::npos) << run.out;
        EXPECT_TRUE(dir.Names(dir / "out").empty());
    }
}

}  // namespace
}  // namespace render_test
