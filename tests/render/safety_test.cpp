// An output never replaces a file the batch reads, however its name reaches
// that file, with or without --force; names as long as the system allows
// render, their temporary files being short whatever the output's name.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <functional>

#include "render_support.h"

namespace render_test {
namespace {

struct ReachCase {
    const char* name;
    // The second input: a name that reaches x.brumhold.wav, the first input's output.
    std::function<fs::path(const TempDir&)> reach;
};

TEST(Safety, AnOutputNeverReplacesAnInputOfTheBatch) {
    const std::vector<ReachCase> cases = {
        {"same name", [](const TempDir& dir) { return dir / "x.brumhold.wav"; }},
        {"through ./", [](const TempDir& dir) { return dir.Path() / "." / "x.brumhold.wav"; }},
        {"through ..",
         [](const TempDir& dir) {
             fs::create_directory(dir / "sub");
             return dir.Path() / "sub" / ".." / "x.brumhold.wav";
         }},
        {"symbolic link",
         [](const TempDir& dir) {
             fs::create_symlink(dir / "x.brumhold.wav", dir / "alias.wav");
             return dir / "alias.wav";
         }},
        {"hard link",
         [](const TempDir& dir) {
             fs::create_hard_link(dir / "x.brumhold.wav", dir / "alias.wav");
             return dir / "alias.wav";
         }},
    };
    for (const ReachCase& c : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? ", listed first" : ""));
            TempDir dir;
            WriteAudio(dir / "x.wav", Tone(48000, 1, 0.2, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
            // A take of its own that happens to bear the name x.wav's output would get.
            WriteAudio(dir / "x.brumhold.wav", Tone(44100, 2, 0.3, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
            const std::vector<unsigned char> take = ReadBytes(dir / "x.brumhold.wav");
            fs::path second = c.reach(dir);
            std::vector<std::string> inputs = {(dir / "x.wav").string(), second.string()};
            if (reversed) std::swap(inputs[0], inputs[1]);

            RunResult run = RunTool({"-q", "--force", inputs[0], inputs[1]});
            EXPECT_EQ(run.status, 1);
            ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
            EXPECT_NE(run.err.find("x.wav: the output " + (dir / "x.brumhold.wav").string() +
                                   " would replace the input " + second.string() + " of this batch"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(ReadBytes(dir / "x.brumhold.wav"), take);
            // The other input renders as usual.
            fs::path rendered = second.parent_path() / (second.stem().string() + ".brumhold.wav");
            EXPECT_EQ(ReadAudio(rendered).rate, 44100);
        }
    }
}

TEST(Safety, NamesAsLongAsTheSystemAllowsRender) {
    TempDir dir;
    // The output's name, x...x.brumhold.wav, has 255 characters, the most a name can have.
    const std::string stem(242, 'x');
    WriteAudio(dir / (stem + ".wav"), Tone(48000, 1, 0.2, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    RunResult run = RunTool({"-q", (dir / (stem + ".wav")).string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAudio(dir / (stem + ".brumhold.wav")).channels, 1);

    const std::string preset = std::string(251, 'p') + ".fxp";
    RunResult saved = RunTool({"--save-preset", (dir / preset).string()});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_TRUE(fs::exists(dir / preset));
    EXPECT_FALSE(dir.AnyHidden(dir.Path()));
}

}  // namespace
}  // namespace render_test
