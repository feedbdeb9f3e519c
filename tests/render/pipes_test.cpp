// An input that is a pipe (a FIFO, or a shell's <(command)) renders as the
// file sent through it would, and leaves no copy behind.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <thread>

#include "render_support.h"

namespace render_test {
namespace {

TEST(Pipes, APipeRendersAsTheFileSentThroughIt) {
    TempDir dir, temporary;
    WriteAudio(dir / "take.wav", Tone(48000, 1, 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    RunResult direct = RunTool({"-q", "-o", (dir / "direct.wav").string(), (dir / "take.wav").string()});
    ASSERT_EQ(direct.status, 0) << direct.err;

    fs::create_directory(dir / "pipe");
    ASSERT_EQ(mkfifo((dir / "pipe" / "take.wav").c_str(), 0600), 0);
    std::thread sender([&] { WriteBytes(dir / "pipe" / "take.wav", ReadBytes(dir / "take.wav")); });
    setenv("TMPDIR", temporary.Path().c_str(), 1);
    RunResult piped = RunTool({(dir / "pipe" / "take.wav").string()});
    unsetenv("TMPDIR");
    sender.join();
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_NE(piped.out.find("pipe/take.wav -> " + (dir / "pipe" / "take.brumhold.wav").string()), std::string::npos)
        << piped.out;
    EXPECT_EQ(ReadAudio(dir / "pipe" / "take.brumhold.wav").samples, ReadAudio(dir / "direct.wav").samples);
    EXPECT_TRUE(temporary.Names(temporary.Path()).empty());
}

}  // namespace
}  // namespace render_test
