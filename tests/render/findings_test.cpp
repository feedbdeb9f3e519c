// What the tool says about an input beyond rendering it: a stereo take
// rendered in mono mode (and a left channel that holds nothing), a file cut
// short, samples that are no numbers, and a render too quiet to normalise.
// The file renders all the same and the report line names what was found.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>

#include "render_support.h"

namespace render_test {
namespace {

// A stereo take with its sound on the chosen sides only.
Audio Stereo(bool left, bool right) {
    Audio mono = Tone(48000, 1, 0.3, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    // The copy keeps the tone's rate and format; channel count and samples are replaced below.
    Audio stereo = mono;
    stereo.channels = 2;
    stereo.samples.clear();
    // Samples are interleaved, left before right. With only the right side chosen, a mono value of
    // 0.25 adds the frame 0.0, 0.25. The loop reads from mono because inserting into the vector
    // being walked would invalidate its iterators.
    for (double v : mono.samples) stereo.samples.insert(stereo.samples.end(), {left ? v : 0.0, right ? v : 0.0});
    return stereo;
}

// One row: which sides of the take carry sound, the options placed before the input path, and what
// the tool must say. An empty line demands an empty stderr, whereas an empty report skips the look
// at stdout.
struct MonoCase {
    const char* name;
    bool left, right;
    std::vector<std::string> options;
    const char* line;    // the one line expected on stderr, or "" for none
    const char* report;  // what the report line adds, or "" for nothing
};

TEST(Findings, StereoInMonoModeIsToldAndASilentLeftSideWarned) {
    // The rows pair up to show what decides the message. With -q the note about mono mode
    // disappears but the warning about a silent left channel stays; with Stereo=ON the same
    // right-sided take draws neither.
    const std::vector<MonoCase> cases = {
        {"both sides",
         true,
         true,
         {},
         "take.wav: note: stereo input rendered in mono mode (Stereo is OFF)",
         "; mono mode, left channel only"},
        {"right side only",
         false,
         true,
         {},
         "take.wav: warning: the left channel is silent",
         "; mono mode, left channel silent: no take rendered"},
        {"quiet, both sides", true, true, {"-q"}, "", ""},
        {"quiet, right side only", false, true, {"-q"}, "warning: the left channel is silent", ""},
        {"stereo on", false, true, {"-p", "Stereo=ON"}, "", ""},
    };
    for (const MonoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per row. Each row writes the same output name, and the tool refuses to
        // replace an existing output without --force.
        TempDir dir;
        WriteAudio(dir / "take.wav", Stereo(c.left, c.right));
        std::vector<std::string> args = c.options;
        args.push_back((dir / "take.wav").string());
        RunResult run = RunTool(args);
        // A finding is no failure: the status stays 0 even when a warning is printed.
        EXPECT_EQ(run.status, 0);
        std::vector<std::string> lines = run.ErrLines();
        // Tests the first character, which is the terminating zero when the string is empty.
        if (*c.line) {
            ASSERT_EQ(lines.size(), 1u) << run.err;
            EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        } else {
            EXPECT_EQ(lines.size(), 0u) << run.err;
        }
        if (*c.report) {
            // Joining the two parts pins the place as well as the text: the finding must follow
            // directly after the speed figure.
            EXPECT_NE(run.out.find(std::string("x real time") + c.report), std::string::npos) << run.out;
        }
        // The output keeps the input's two channels even where mono mode uses the left one alone.
        EXPECT_EQ(ReadAudio(dir / "take.brumhold.wav").channels, 2);
    }
}

// One row: the file to write, its format, and the fragments expected on stderr and in the report.
// The fragments stop just before the number of frames read, which the table leaves open.
struct DamageCase {
    const char* name;
    const char* file;
    int format;
    const char* line;
    const char* report;
};

// Cuts the file to its first third, or poisons three samples of a float file.
void Damage(const fs::path& path, bool cut) {
    if (cut) {
        // The header is left alone and goes on promising the full length. For one second of 24-bit
        // mono with a 44-byte header, 144044 bytes become 48014, which hold 15990 whole frames
        // instead of 48000.
        fs::resize_file(path, fs::file_size(path) / 3);
        return;
    }
    // The file is read, changed and written back, which needs a float format: integer samples have
    // no way to store NaN or infinity.
    Audio audio = ReadAudio(path);
    // The three kinds of non-finite value, one sample each, give the 3 that the warning and the
    // report must count. The input needs more than 300 samples for these positions.
    audio.samples[100] = std::numeric_limits<double>::quiet_NaN();
    audio.samples[200] = std::numeric_limits<double>::infinity();
    audio.samples[300] = -std::numeric_limits<double>::infinity();
    WriteAudio(path, audio);
}

TEST(Findings, DamagedInputsRenderWhatTheyHoldAndSaySo) {
    // WAV and AIFF declare their length up front, so the warning compares promise and content. For
    // the cut FLAC the tool reports where reading stopped.
    const std::vector<DamageCase> cases = {
        {"WAV cut short", "take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24,
         "warning: the file is cut short: its header promises 48000 frames, it holds ", "; cut short, "},
        {"AIFF cut short", "take.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
         "warning: the file is cut short: its header promises 48000 frames, it holds ", "; cut short, "},
        {"FLAC cut short", "take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "warning: reading stopped after ",
         "; input unreadable after frame "},
        {"not numbers", "take.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT,
         "warning: 3 samples are no finite number (NaN or infinity); rendered as silence", "; 3 non-finite samples"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteAudio(dir / c.file, Tone(48000, 1, 1.0, c.format));
        // The row's name chooses the damage: a name containing "cut" shortens the file, any other
        // gets the poisoned samples. Renaming a row can therefore change what it tests.
        bool cut = std::string(c.name).find("cut") != std::string::npos;
        Damage(dir / c.file, cut);
        // Without a tail the output has no frames beyond the input's, which the length limits
        // below rely on. The slash at the end marks "out" as a folder, which does not exist yet
        // and is created by the run.
        RunResult run = RunTool({"--tail", "0", "-o", (dir / "out").string() + "/", (dir / c.file).string()});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> lines = run.ErrLines();
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        EXPECT_NE(run.out.find(c.report), std::string::npos) << run.out;

        const fs::path file(c.file);
        Audio output = ReadAudio(dir / "out" / (file.stem().string() + ".brumhold" + file.extension().string()));
        // More than 4800 frames, a tenth of a second, proves that the readable part was rendered.
        // The upper limit for a cut file is a third of 48000, or 16000.
        EXPECT_GT(output.Frames(), 4800u);
        EXPECT_LE(output.Frames(), cut ? 16000u : 48000u);
        // Fatal, so that a bad render stops at its first non-finite sample instead of printing a
        // failure for thousands of them.
        for (double v : output.samples) ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(Findings, NormalizeLeavesASilentRenderAsItIs) {
    TempDir dir;
    Audio silence = Tone(48000, 1, 0.5, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // The tone supplies rate, length and format; only its sound is taken away.
    std::fill(silence.samples.begin(), silence.samples.end(), 0.0);
    WriteAudio(dir / "silence.wav", silence);
    RunResult run = RunTool({"--normalize", (dir / "silence.wav").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // With a single line on stderr, the two phrases sought below must both stand in that line.
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("note: not normalised: the render is silent"), std::string::npos) << run.err;
    // 40 dB is a factor of 100. Without such a limit, scaling a silent render up to the target
    // peak would blow its faint residue up to full level.
    EXPECT_NE(run.err.find("normalising raises a render by 40 dB at most"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("; too quiet to normalise"), std::string::npos) << run.out;
    double peak = 0;
    for (double v : ReadAudio(dir / "silence.brumhold.wav").samples) peak = std::max(peak, std::fabs(v));
    // 1e-6 is -120 dBFS. The float format can show residues this small.
    EXPECT_LT(peak, 1e-6);
}

// An input of zeros reports a silent render, not the faint residue's level;
// an input of no frames is told, and renders its tail.
TEST(Findings, SilentAndEmptyInputsAreToldSo) {
    struct Case {
        const char* name;
        double seconds;
        int format;
        const char* line;    // on stderr, or "" for none
        const char* report;  // in the report line
    };
    // The first two rows differ in format only. Float can hold a residue far below the smallest
    // 24-bit step, and the report must still call the peak silent.
    const std::vector<Case> cases = {
        {"zeros, pcm24", 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_24, "", "peak silent, 0 samples at clip"},
        {"zeros, float", 0.5, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "", "peak silent, 0 samples at clip"},
        {"no frames", 0.0, SF_FORMAT_WAV | SF_FORMAT_PCM_24,
         "empty.wav: note: the input holds no audio (0 frames): the output is the tail alone",
         "peak silent, 0 samples at clip, "},
        {"no frames, AIFF", 0.0, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "note: the input holds no audio", "; empty input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string name = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF ? "empty.aiff" : "empty.wav";
        Audio audio = Tone(48000, 1, c.seconds, c.format);
        // Does nothing for the rows of 0 seconds, whose sample list is already empty.
        std::fill(audio.samples.begin(), audio.samples.end(), 0.0);
        WriteAudio(dir / name, audio);
        RunResult run = RunTool({(dir / name).string()});
        EXPECT_EQ(run.status, 0) << run.err;
        if (*c.line) {
            ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
            EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
        EXPECT_NE(run.out.find(c.report), std::string::npos) << run.out;
        const fs::path output = dir / ("empty.brumhold" + fs::path(name).extension().string());
        // No --tail is given, so the default of half a second applies: 24000 frames at 48000 Hz.
        // Half a second of zeros gives 48000 frames, an empty input gives 24000.
        EXPECT_EQ(ReadAudio(output).Frames(), audio.Frames() + 24000);
    }
}

}  // namespace
}  // namespace render_test
