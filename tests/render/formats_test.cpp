// Containers, channel counts and sample formats: each input keeps its
// container, rate and channels; the sample format follows --format or the
// input; stereo inputs map to the plug-in's two inputs.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <ostream>

#include "render_support.h"

namespace render_test {
namespace {

// Renders short test tones through the tool and reads the results back to compare format, length
// and level. A table of FormatCase rows drives the parameterised test, which writes an input, runs
// the tool and checks container, sample format, rate, channels and frame count. Separate tests
// cover channel routing, the peak report, the input trim and the gate, measuring peaks or RMS
// levels in the output. The last one hashes normalised renders and compares them with stored
// fingerprints, so it fails on a change in a single sample bit.
struct FormatCase {
    const char* name;
    // Container and sample format joined by OR; the test takes them apart again with libsndfile's
    // type and subtype masks.
    int input;  // libsndfile format of the input
    int rate;
    int channels;
    const char* option;  // --format value, or "" for the default
    // Holds the subtype bits alone, so the output's format is masked before the comparison.
    int expectedSubtype;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes. It has to stay in the namespace of FormatCase.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

// Needs no members: it gives TEST_P a suite name and access to GetParam.
class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, OutputKeepsContainerRateAndChannels) {
    const FormatCase& c = GetParam();
    TempDir dir;
    Audio input = Tone(c.rate, c.channels, 0.3, c.input);
    // The extension has to fit the container, and it is used again below to find the output.
    // Whatever is neither AIFF nor FLAC counts as WAV.
    std::string ext = (c.input & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF   ? ".aiff"
                      : (c.input & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? ".flac"
                                                                         : ".wav";
    WriteAudio(dir / ("take" + ext), input);
    // The slash at the end marks the output as a folder, so the tool picks the file name itself. A
    // tail of 0 is what allows the frame counts to be compared for equality.
    std::vector<std::string> args = {
        "-q", "--tail", "0", "-o", dir.Path().string() + "/", (dir / ("take" + ext)).string()};
    // Option and value go in together at the front, which keeps them next to each other and ahead
    // of the input.
    if (*c.option) args.insert(args.begin(), {"--format", c.option});
    RunResult run = RunTool(args);
    // Stops here on failure, since there may be no output to read below.
    ASSERT_EQ(run.status, 0) << run.err;

    Audio output = ReadAudio(dir / ("take.brumhold" + ext));
    EXPECT_EQ(output.format & SF_FORMAT_TYPEMASK, c.input & SF_FORMAT_TYPEMASK);
    EXPECT_EQ(output.format & SF_FORMAT_SUBMASK, c.expectedSubtype);
    EXPECT_EQ(output.rate, c.rate);
    EXPECT_EQ(output.channels, c.channels);
    // Holds for all rates in the table, so the render neither drops frames at the end nor adds
    // any.
    EXPECT_EQ(output.Frames(), input.Frames());
}

// Without --format a 16-bit input comes out as 24-bit, while the deeper formats stay as they are.
// The lambda turns the row names into test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Render, Formats,
    ::testing::Values(
        FormatCase{"Wav16MonoDefault", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, "", SF_FORMAT_PCM_24},
        FormatCase{"WavFloatStereoDefault", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 2, "", SF_FORMAT_FLOAT},
        FormatCase{"WavFloatToPcm24", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, "pcm24", SF_FORMAT_PCM_24},
        FormatCase{"Wav24ToFloat", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, "float", SF_FORMAT_FLOAT},
        FormatCase{"AiffStereoDefault", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 2, "", SF_FORMAT_PCM_24},
        FormatCase{"AiffToFloat", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000, 1, "float", SF_FORMAT_FLOAT},
        FormatCase{"Flac16Mono", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, "", SF_FORMAT_PCM_24},
        FormatCase{"Flac24Stereo", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 88200, 2, "pcm24", SF_FORMAT_PCM_24},
        // 32-bit integers and 64-bit floats keep their format unless told otherwise.
        FormatCase{"WavDoubleDefault", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 48000, 2, "", SF_FORMAT_DOUBLE},
        FormatCase{"Wav32Default", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 44100, 1, "", SF_FORMAT_PCM_32},
        FormatCase{"AiffDoubleDefault", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, 48000, 1, "", SF_FORMAT_DOUBLE},
        FormatCase{"Aiff32Default", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 48000, 2, "", SF_FORMAT_PCM_32},
        FormatCase{"WavDoubleToFloat", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 48000, 1, "float", SF_FORMAT_FLOAT},
        FormatCase{"Wav16ToPcm32", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, "pcm32", SF_FORMAT_PCM_32},
        FormatCase{"Wav24ToDouble", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, "double", SF_FORMAT_DOUBLE}),
    [](const ::testing::TestParamInfo<FormatCase>& param) { return param.param.name; });

// Largest absolute sample of one channel, counted from 0; audio without frames gives 0.
double Peak(const Audio& audio, int channel) {
    double peak = 0;
    for (std::size_t i = 0; i < audio.Frames(); ++i) peak = std::max(peak, std::fabs(audio.At(i, channel)));
    return peak;
}

TEST(Channels, MonoFeedsBothInputsAndStereoKeepsItsSides) {
    TempDir dir;
    Audio mono = Tone(48000, 1, 0.3, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    Audio stereo = mono;
    stereo.channels = 2;
    stereo.samples.clear();
    // Samples are interleaved, left before right, so a mono sample of 0.2 becomes the pair 0.2,
    // 0.0.
    for (double v : mono.samples) stereo.samples.insert(stereo.samples.end(), {v, 0.0});  // right side silent
    WriteAudio(dir / "mono.wav", mono);
    WriteAudio(dir / "stereo.wav", stereo);
    for (const char* input : {"mono.wav", "stereo.wav"}) {
        // Both runs write into the same folder, and the differing input names keep the outputs
        // apart.
        RunResult run = RunTool(
            {"-q", "--tail", "0", "-p", "Stereo=ON", "-o", (dir / "out").string() + "/", (dir / input).string()});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    Audio monoOut = ReadAudio(dir / "out/mono.brumhold.wav");
    Audio stereoOut = ReadAudio(dir / "out/stereo.brumhold.wav");
    // The loops below read channels 0 and 1 by index, so the counts must be right before they
    // start.
    ASSERT_EQ(monoOut.channels, 1);
    ASSERT_EQ(stereoOut.channels, 2);
    // The left side is the mono signal's sound; the silent right side stays (almost) silent.
    for (std::size_t i = 0; i < monoOut.Frames(); ++i) ASSERT_EQ(stereoOut.At(i, 0), monoOut.At(i)) << i;
    // Without this, two silent renders would pass the sample-by-sample comparison.
    EXPECT_GT(Peak(stereoOut, 0), 0.1);
    // 1e-6 is -120 dBFS, so tiny residues are allowed but audible leakage from the left side is
    // not.
    EXPECT_LT(Peak(stereoOut, 1), 1e-6);
}

TEST(Levels, NormalizeSetsThePeakAndTheReportTellsIt) {
    TempDir dir;
    WriteAudio(dir / "take.wav", Tone(48000, 1, 0.5, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    // "@" marks a shown value, and +24 is the top of Output's range. Neither run here uses -q,
    // because the report on stdout is checked.
    RunResult plain = RunTool({"-p", "Output=@+24", "-o", (dir / "loud.wav").string(), (dir / "take.wav").string()});
    RunResult scaled = RunTool({"--normalize", "-o", (dir / "normal.wav").string(), (dir / "take.wav").string()});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(scaled.status, 0) << scaled.err;

    // -0.1 dBFS is 10^(-0.1/20), about 0.98855. That lies below the 0.99 counted as clip further
    // down, so the report must say 0 samples.
    EXPECT_NEAR(Peak(ReadAudio(dir / "normal.wav"), 0), std::pow(10.0, -0.1 / 20), 1e-6);
    EXPECT_NE(scaled.out.find("peak -0.1 dBFS, 0 samples at clip"), std::string::npos) << scaled.out;
    // +24 dB drives the output into the preamp's ceiling at 0.99.
    Audio loud = ReadAudio(dir / "loud.wav");
    // Counts the clipped samples from the file itself, to hold against the tool's own count. A
    // peak of 0.99 is about -0.087 dBFS, which the report rounds to -0.1.
    std::size_t atClip = 0;
    for (double v : loud.samples) atClip += std::fabs(v) >= 0.99 ? 1 : 0;
    // A count of zero would make the comparison with the report meaningless.
    ASSERT_GT(atClip, 0u);
    EXPECT_NE(plain.out.find("peak -0.1 dBFS, " + std::to_string(atClip) + " samples at clip"), std::string::npos)
        << plain.out;
}

// The rig's controls from the command line: the input trim moves the level
// into the drive, and the gate silences the hiss after the note.
TEST(Levels, TheInputTrimAndTheGateChangeTheRender) {
    TempDir dir;
    Audio take = Tone(48000, 1, 1.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // A fixed start value gives the same hiss in each run, so the level limits below meet the same
    // signal.
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < take.samples.size(); ++i) {
        // Unsigned arithmetic wraps at 2^32, which this generator relies on.
        noise = noise * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 lie in 0..1, excluding 1. Less 0.5 and times 2e-3 that
        // is within ±0.001, a peak of -60 dBFS and so under the gate's -50.
        if (i >= 24000) take.samples[i] = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 2e-3;  // hiss
    }
    WriteAudio(dir / "take.wav", take);
    // Covers the frames from "from" up to but not including "to", so the range must not be empty,
    // or the division is by zero.
    auto rms = [](const Audio& a, std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += a.At(i) * a.At(i);
        return std::sqrt(sum / static_cast<double>(to - from));
    };
    // Each case renders with the settings alone and with the rig's option
    // added; the note and the hiss after it change by their ranges (dB).
    struct Case {
        const char* name;
        std::vector<std::string> settings, rig;
        double note_low, note_high, hiss_low, hiss_high;
    };
    // With low gain the level follows the trim, so note and hiss both drop by about 12 dB. The
    // gate must leave the note within 0.1 dB and push the hiss down by at least 60 dB.
    const Case cases[] = {
        {"input -12 dB, clean", {"-p", "Gain=@0.1", "-p", "Stages=@5"}, {"-p", "Input=-12dB"}, -13, -11, -13, -11},
        {"gate at -50 dBFS", {}, {"-p", "Gate Threshold=@-50", "-p", "Gate Release=@100"}, -0.1, 0.1, -300, -60},
    };
    auto render = [&](const std::vector<std::string>& settings, const std::vector<std::string>& rig) {
        // The renders share one output name, so from the second on they need --force.
        std::vector<std::string> args = {"-q", "--force", "--tail", "0"};
        args.insert(args.end(), settings.begin(), settings.end());
        args.insert(args.end(), rig.begin(), rig.end());
        args.insert(args.end(), {"-o", (dir / "out.wav").string(), (dir / "take.wav").string()});
        RunResult run = RunTool(args);
        // An ASSERT returns without a value and would not compile in a lambda that returns a pair.
        EXPECT_EQ(run.status, 0) << run.err;
        Audio out = ReadAudio(dir / "out.wav");
        // The tone ends at frame 24000. The note is measured up to 20000, clear of that edge, and
        // the hiss from 36000, a quarter of a second later, which gives the gate time to close.
        return std::pair<double, double>(rms(out, 0, 20000), rms(out, 36000, 48000));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [plain_note, plain_hiss] = render(c.settings, {});
        const auto [note, hiss] = render(c.settings, c.rig);
        // The change in dB against the plain render: a quarter of the level gives about -12.04.
        const double note_db = 20 * std::log10(note / plain_note), hiss_db = 20 * std::log10(hiss / plain_hiss);
        EXPECT_GE(note_db, c.note_low);
        EXPECT_LE(note_db, c.note_high);
        EXPECT_GE(hiss_db, c.hiss_low);
        EXPECT_LE(hiss_db, c.hiss_high);
    }
}

// A fingerprint of a file's samples as libsndfile reads them (FNV-1a over their bits).
std::uint64_t Fingerprint(const Audio& audio) {
    std::uint64_t hash = 14695981039346656037ull;
    for (double v : audio.samples) {
        std::uint64_t bits = 0;
        // Copies the bit pattern instead of converting the number, so even 0.0 and -0.0 hash
        // differently.
        std::memcpy(&bits, &v, sizeof bits);
        // Takes the bytes by shifting, lowest first, so the result does not depend on the
        // machine's byte order. The product wraps at 2^64.
        for (int i = 0; i < 8; ++i) hash = (hash ^ ((bits >> (8 * i)) & 0xFFu)) * 1099511628211ull;
    }
    return hash;
}

// --normalize writes exactly what it wrote when it held the render in memory.
TEST(Levels, NormalizeWritesTheSameSamplesAsEver) {
    struct Case {
        const char* name;
        int channels;
        int format;
        // Taken over the decoded samples, not the file's bytes, so header changes do not matter. A
        // change to Tone or to the sound itself alters it as well.
        std::uint64_t fingerprint;
    };
    const std::vector<Case> cases = {
        {"mono pcm24", 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 299568393626026753ull},
        {"stereo float", 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 14982389820702840308ull},
        {"stereo FLAC", 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 10462201588289794927ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, since two of them write the same out.wav and the runs do not
        // pass --force.
        TempDir dir;
        const std::string ext = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? ".flac" : ".wav";
        WriteAudio(dir / ("take" + ext), Tone(44100, c.channels, 1.5, c.format));
        RunResult run = RunTool({"-q", "--normalize", "-p", "Stereo=ON", "-p", "Gain=0.8", "-o",
                                 (dir / ("out" + ext)).string(), (dir / ("take" + ext)).string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Fingerprint(ReadAudio(dir / ("out" + ext))), c.fingerprint);
    }
}

}  // namespace
}  // namespace render_test
