// Bad input of every kind gets one clear line on stderr and a non-zero
// exit, never a crash; existing files are never replaced without --force.
#include <gtest/gtest.h>
#include <sndfile.h>

#include "render_support.h"

namespace render_test {
namespace {

// Runs the render tool with faulty files and faulty command lines and checks its exit status and
// stderr. The fixture fills a temporary folder with sound files, unsuitable ones and damaged
// copies of a good preset. The first test walks a table of BadCase rows, puts the folder's path
// into their arguments and expects one prefixed line from each run. The other two tests look after
// files on disk: an existing output must survive a run without --force, and an output that is the
// input itself is refused even with it.
struct BadCase {
    const char* name;
    std::vector<std::string> args;  // "{dir}" stands for the test's folder
    // Part of the expected line, searched for at any position; "{dir}" is expanded here as well.
    const char* message;
    // Rows that end after the message expect 1, as for an unreadable input. A mistake in the
    // options themselves, such as an unknown one, is written out as 2.
    int status = 1;
};

// GoogleTest builds a new fixture object for each test, so the tests have separate folders and
// cannot see one another's outputs.
class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        // This take and the FLAC one below are valid, so a row that uses them fails for its option
        // or preset and not for its input.
        WriteAudio(dir / "take.wav", Tone(48000, 1, 0.2, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
        WriteAudio(dir / "take.flac", Tone(48000, 1, 0.2, SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
        // libsndfile can write and read AU, so this row exercises the tool's own choice of
        // containers, with a message other than that for unreadable data.
        WriteAudio(dir / "take.au", Tone(48000, 1, 0.2, SF_FORMAT_AU | SF_FORMAT_PCM_16));
        WriteAudio(dir / "surround.wav", Tone(48000, 3, 0.2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        WriteBytes(dir / "text.wav", {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
        WriteBytes(dir / "noise.fxp", std::vector<unsigned char>(100, 0x5A));
        WriteBytes(dir / "text.so", {'h', 'e', 'l', 'l', 'o'});
        // The preset comes from the tool itself, so the four damaged copies below start from a
        // file it accepts. An ASSERT that fails in SetUp also keeps the test body from running.
        ASSERT_EQ(RunTool({"--save-preset", (dir / "good.fxp").string()}).status, 0);
        std::vector<unsigned char> preset = ReadBytes(dir / "good.fxp");
        // The header stays whole and still claims the full length. A saved program has 320 bytes,
        // so 310 are left.
        WriteBytes(dir / "short.fxp", std::vector<unsigned char>(preset.begin(), preset.end() - 10));
        std::vector<unsigned char> sized = preset;
        // Bytes 4 to 7 hold the size, highest byte first, so this flips its lowest bit: 312
        // becomes 313 while the file keeps its 320 bytes.
        sized[7] ^= 0x01;  // the size field no longer matches the file
        WriteBytes(dir / "sized.fxp", sized);
        std::vector<unsigned char> foreign = preset;
        // The ID takes bytes 16 to 19. Copying exactly four characters leaves out the literal's
        // closing null, which would spill into the next field.
        std::copy_n("Abcd", 4, foreign.begin() + 16);  // another plug-in's ID
        WriteBytes(dir / "foreign.fxp", foreign);
        std::vector<unsigned char> garbage = preset;
        // A program's header is 60 bytes long, so sizes, ID and name stay valid and the fault lies
        // in the chunk alone.
        std::fill(garbage.begin() + 60, garbage.end(), 0x5A);  // the chunk, without its state marker
        WriteBytes(dir / "garbage.fxp", garbage);
    }
    // Returns changed copies and leaves the table as it is; the test uses it for the arguments and
    // for the expected message.
    std::vector<std::string> Expand(const std::vector<std::string>& args) const {
        std::vector<std::string> out;
        for (std::string arg : args) {
            // One string may hold the placeholder twice, as the message about the missing output
            // folder does. The search resumes at the start of the inserted path, so it ends only
            // because that path does not contain "{dir}" itself.
            for (std::size_t at = arg.find("{dir}"); at != std::string::npos; at = arg.find("{dir}", at))
                arg.replace(at, 5, dir.Path().string());
            out.push_back(arg);
        }
        return out;
    }
    TempDir dir;
};

TEST_F(BadInput, EachGetsOneLineAndANonZeroExit) {
    // A plain number is read as normalised, so Gain=1.5 breaks the 0..1 limit, while a unit marks
    // a shown value: Output=3.7dB is inside the range but falls between the 0.50 dB steps 3.50 and
    // 4.00. In bundled options such as -qo the value belongs to the last letter, so the next word
    // is what gets checked.
    const std::vector<BadCase> cases = {
        {"missing input", {"{dir}/nothing.wav"}, "nothing.wav: no such file"},
        {"folder as input", {"{dir}"}, "is a folder"},
        {"not audio", {"{dir}/text.wav"}, "text.wav: not a readable audio file"},
        {"unsupported container", {"{dir}/take.au"}, "unsupported format"},
        {"three channels", {"{dir}/surround.wav"}, "3 channels; only mono and stereo"},
        {"float in FLAC", {"--format", "float", "{dir}/take.flac"}, "FLAC cannot hold float samples"},
        {"unknown parameter", {"-p", "Volume=0.5", "{dir}/take.wav"}, "unknown parameter 'Volume'", 2},
        {"index out of range", {"-p", "19=0.5", "{dir}/take.wav"}, "no parameter has index 19", 2},
        {"normalised above 1",
         {"-p", "Gain=1.5", "{dir}/take.wav"},
         "Gain=1.5: a normalised value lies within 0..1",
         2},
        {"normalised below 0", {"-p", "Gain=-0.1", "{dir}/take.wav"}, "lies within 0..1", 2},
        {"shown value out of range",
         {"-p", "Output=30dB", "{dir}/take.wav"},
         "Output never shows 30dB (it runs from -24.00 to 24.00 dB)",
         2},
        {"shown value between two steps",
         {"-p", "Output=3.7dB", "{dir}/take.wav"},
         "Output never shows 3.7dB (it runs from -24.00 to 24.00 dB in steps of 0.50 dB; the nearest are 3.50 and "
         "4.00)",
         2},
        {"shown text unknown",
         {"-p", "Oversample=16x", "{dir}/take.wav"},
         "never shows 16x (it shows Off, 2x, 4x, 8x)",
         2},
        {"value missing", {"-p", "Gain=", "{dir}/take.wav"}, "no value given", 2},
        {"no equals sign", {"-p", "Gain", "{dir}/take.wav"}, "-p Gain: expected NAME=VALUE", 2},
        {"truncated preset", {"--preset", "{dir}/short.fxp", "{dir}/take.wav"}, "short.fxp: broken preset"},
        {"wrong size field", {"--preset", "{dir}/sized.fxp", "{dir}/take.wav"}, "sized.fxp: broken preset"},
        {"foreign preset",
         {"--preset", "{dir}/foreign.fxp", "{dir}/take.wav"},
         "foreign.fxp: preset is for another plug-in (ID Abcd)"},
        {"not a preset", {"--preset", "{dir}/noise.fxp", "{dir}/take.wav"}, "noise.fxp: not a VST preset file"},
        {"chunk without the state marker",
         {"--preset", "{dir}/garbage.fxp", "--save-preset", "{dir}/copy.fxp"},
         "garbage.fxp: the preset's chunk is no state of this plug-in"},
        {"missing preset", {"--preset", "{dir}/none.fxp", "{dir}/take.wav"}, "none.fxp: no such preset file", 2},
        {"unknown preset name", {"--preset", "Nope", "{dir}/take.wav"}, "no factory or user preset is named 'Nope'", 2},
        {"preset name left out",
         {"--preset", "-o", "{dir}/out.wav", "{dir}/take.wav"},
         "--preset needs a value, not the option '-o'",
         2},
        {"bundled value left out", {"-qo", "--force", "{dir}/take.wav"}, "-o needs a value, not the option '--force'", 2},
        {"missing module", {"--plugin", "{dir}/none.so", "{dir}/take.wav"}, "none.so: no such plug-in module"},
        {"module not a library", {"--plugin", "{dir}/text.so", "{dir}/take.wav"}, "cannot load"},
        {"module without entry", {"--plugin", FIXTURE_NO_ENTRY, "{dir}/take.wav"}, "is not a VST 2 plug-in"},
        {"entry returns null", {"--plugin", FIXTURE_NULL_ENTRY, "{dir}/take.wav"}, "refused to start"},
        {"entry with bad magic", {"--plugin", FIXTURE_BAD_MAGIC, "--info"}, "refused to start"},
        {"unknown option", {"--frobnicate", "{dir}/take.wav"}, "unknown option '--frobnicate'", 2},
        {"option without value", {"{dir}/take.wav", "-o"}, "-o needs a value", 2},
        {"bad tail", {"--tail", "-1", "{dir}/take.wav"}, "--tail: expected seconds", 2},
        {"bad jobs", {"-j", "0", "{dir}/take.wav"}, "--jobs: expected a whole number", 2},
        {"bad format", {"--format", "mp3", "{dir}/take.wav"}, "--format: expected pcm24, pcm32, float or double", 2},
        {"preset kind by extension", {"--save-preset", "{dir}/tone.txt"}, "ends in .fxp (program) or .fxb (bank)", 2},
        {"file output for two inputs",
         {"-o", "{dir}/one.wav", "{dir}/take.wav", "{dir}/take.flac"},
         "inputs need an output folder",
         2},
        {"container of a named output",
         {"-o", "{dir}/out.flac", "{dir}/take.wav"},
         "needs the input's container (WAV)"},
        {"no inputs", {}, "no input files", 2},
        {"inputs with --info", {"--info", "{dir}/take.wav"}, "--info describes the plug-in only", 2},
        {"empty output", {"-o", "", "{dir}/take.wav"}, "-o needs a value, not an empty one", 2},
        {"empty module", {"--plugin=", "{dir}/take.wav"}, "--plugin needs a value, not an empty one", 2},
        {"empty preset", {"--preset", "", "{dir}/take.wav"}, "--preset needs a value, not an empty one", 2},
        {"unknown bundled option", {"-qx", "{dir}/take.wav"}, "unknown option '-x' in '-qx'", 2},
        {"bundled option without its value", {"{dir}/take.wav", "-qo"}, "-o needs a value", 2},
        {"output folder missing",
         {"-o", "{dir}/missing/out.wav", "{dir}/take.wav"},
         "cannot create {dir}/missing/out.wav: the folder {dir}/missing does not exist"},
    };
    for (const BadCase& c : cases) {
        // Adds the row's name to a failure, as all rows share the same check lines.
        SCOPED_TRACE(c.name);
        RunResult run = RunTool(Expand(c.args));
        EXPECT_EQ(run.status, c.status);
        std::vector<std::string> lines = run.ErrLines();
        // The checks below read lines[0], so this must be an ASSERT. A failure here ends the whole
        // test, and the rows after it do not run.
        ASSERT_EQ(lines.size(), 1u) << run.err;
        // Expand works on lists, so the message goes in as a list of one and comes back as its
        // first element.
        EXPECT_NE(lines[0].find(Expand({c.message})[0]), std::string::npos) << lines[0];
        // rfind with position 0 can match only at the very start, which makes this a test for the
        // prefix.
        EXPECT_EQ(lines[0].rfind("brumhold-render: ", 0), 0u) << lines[0];
    }
    // Nothing was written beside the inputs.
    for (const std::string& name : dir.Names(dir.Path())) EXPECT_EQ(name.find("brumhold"), std::string::npos) << name;
}

TEST_F(BadInput, ExistingFilesStayUnlessForced) {
    // The default output stands beside the input, with "brumhold" put between stem and extension.
    fs::path output = dir / "take.brumhold.wav";
    // The same command succeeds while nothing is in the way, so the refusal below is due to the
    // existing file.
    ASSERT_EQ(RunTool({"-q", dir.Path().string() + "/take.wav"}).status, 0);
    // These four bytes are no audio, so a render that replaced them could not be mistaken for
    // them.
    WriteBytes(output, {'m', 'i', 'n', 'e'});

    RunResult refused = RunTool({"-q", (dir / "take.wav").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("take.brumhold.wav exists (use --force to overwrite)"), std::string::npos)
        << refused.err;
    // The refusal must come before the output is opened for writing, as opening could already have
    // emptied it.
    EXPECT_EQ(ReadBytes(output), (std::vector<unsigned char>{'m', 'i', 'n', 'e'}));

    // SetUp left good.fxp in the folder; saved presets follow the same rule as renders.
    RunResult presetRefused = RunTool({"--save-preset", (dir / "good.fxp").string(), "-p", "Gain=0.1"});
    EXPECT_EQ(presetRefused.status, 1);
    EXPECT_NE(presetRefused.err.find("good.fxp exists (use --force to overwrite)"), std::string::npos);

    RunResult forced = RunTool({"-q", "--force", (dir / "take.wav").string()});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // The four bytes could not be read as audio, so one channel, as in the input, shows that a
    // render took their place.
    EXPECT_EQ(ReadAudio(output).channels, 1);

}

// An output that is its own input, by name or as another name of the same
// file, is refused for that reason at once, with --force or without.
TEST_F(BadInput, OutputThatIsItsInputIsRefusedForThatReason) {
    // A hard link is a second name for the same file, so comparing paths, even tidied ones, would
    // not reveal it.
    fs::create_hard_link(dir / "take.wav", dir / "linked.wav");
    const std::vector<unsigned char> before = ReadBytes(dir / "take.wav");
    for (const char* output : {"take.wav", "./take.wav", "linked.wav"}) {
        // All three outputs exist already, so without --force the "exists" refusal would fit too.
        // Expecting the same message both times fixes the order: the same-file check comes first.
        for (bool force : {false, true}) {
            SCOPED_TRACE(std::string(output) + (force ? " --force" : ""));
            std::vector<std::string> args = {"-q", "-o", (dir / output).string(), (dir / "take.wav").string()};
            if (force) args.insert(args.begin(), "--force");
            RunResult run = RunTool(args);
            EXPECT_EQ(run.status, 1);
            ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
            EXPECT_NE(run.err.find("the output would replace the input: they are the same file"), std::string::npos)
                << run.err;
        }
    }
    // Compared after all six runs, since a write through any of the three names would show up in
    // this one file.
    EXPECT_EQ(ReadBytes(dir / "take.wav"), before);
}

}  // namespace
}  // namespace render_test
