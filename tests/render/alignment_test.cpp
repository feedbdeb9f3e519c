// The output lines up with the input to the sample at every oversampling
// setting, and the tail is rendered after the input without cutting it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "render_support.h"

namespace render_test {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kFrames = 4800;
constexpr std::size_t kImpulseAt = 1000;

Audio Impulse(std::size_t at) {
    Audio audio;
    audio.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    audio.rate = kRate;
    audio.samples.assign(kFrames, 0.0);
    audio.samples[at] = 0.5;
    return audio;
}

Audio Render(const TempDir& dir, const fs::path& input, const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> args = {"-q", "-o", (dir / name).string(), input.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult run = RunTool(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadAudio(dir / name);
}

// The lag, within +-8 samples, at which the first differences of a and b
// agree best: the transient of one lies that far after the other's.
int BestLag(const Audio& a, const Audio& b) {
    int best = 0;
    double bestScore = -1e300;
    for (int lag = -8; lag <= 8; ++lag) {
        double score = 0;
        for (std::size_t i = kImpulseAt - 20; i < kImpulseAt + 120; ++i) {
            auto j = static_cast<std::size_t>(static_cast<long>(i) + lag);
            score += (a.At(j + 1) - a.At(j)) * (b.At(i + 1) - b.At(i));
        }
        if (score > bestScore) bestScore = score, best = lag;
    }
    return best;
}

TEST(Alignment, ImpulseComesOutAtItsInputIndexAtEveryOversampling) {
    TempDir dir;
    WriteAudio(dir / "impulse.wav", Impulse(kImpulseAt));
    // Without oversampling the preamp has no latency: nothing before the impulse, its response at it.
    Audio direct = Render(dir, dir / "impulse.wav", "off.wav", {"--tail", "0", "-p", "Oversample=Off"});
    ASSERT_EQ(direct.Frames(), kFrames);
    for (std::size_t i = 0; i < kImpulseAt; ++i) ASSERT_LT(std::fabs(direct.At(i)), 1e-6) << i;
    EXPECT_GT(std::fabs(direct.At(kImpulseAt)), 0.05);

    for (const char* quality : {"Standard", "High"}) {
        for (const char* setting : {"2x", "4x", "8x"}) {
            SCOPED_TRACE(std::string(quality) + " " + setting);
            Audio shifted = Render(dir, dir / "impulse.wav", std::string(quality) + setting + ".wav",
                                   {"--tail", "0", "-p", std::string("Oversample=") + setting, "-p",
                                    std::string("Quality=") + quality});
            ASSERT_EQ(shifted.Frames(), kFrames);
            EXPECT_EQ(BestLag(shifted, direct), 0);
        }
    }
}

TEST(Alignment, TailFollowsTheInputAndNothingIsCut) {
    TempDir dir;
    // An impulse on the very last input sample rings on only in the tail.
    WriteAudio(dir / "late.wav", Impulse(kFrames - 1));
    Audio exact = Render(dir, dir / "late.wav", "exact.wav", {"--tail", "0"});
    Audio tailed = Render(dir, dir / "late.wav", "tailed.wav", {"--tail", "0.25"});
    Audio byDefault = Render(dir, dir / "late.wav", "default.wav", {});

    EXPECT_EQ(exact.Frames(), kFrames);
    ASSERT_EQ(tailed.Frames(), kFrames + kRate / 4);
    EXPECT_EQ(byDefault.Frames(), kFrames + kRate / 2);
    for (std::size_t i = 0; i < kFrames; ++i) ASSERT_EQ(tailed.At(i), exact.At(i)) << i;
    double ring = 0;
    for (std::size_t i = kFrames; i < tailed.Frames(); ++i) ring = std::max(ring, std::fabs(tailed.At(i)));
    EXPECT_GT(ring, 0.05);
}

}  // namespace
}  // namespace render_test
