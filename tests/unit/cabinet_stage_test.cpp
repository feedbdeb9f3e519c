// The cabinet stage in process: what plays after a hand-over, the fades
// between voices, and the user IR's normalisation against the built-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/cabinet/builtin_cabinets.h"
#include "effect/cabinet/loudness.h"
#include "effect/cabinet_stage.h"
#include "effect/controls.h"

namespace {

using cabinet::Stage;
using cabinet::StageSettings;

std::shared_ptr<const cabinet::UserImpulse> Impulse(std::vector<float> left, double rate = 48000) {
    auto ir = std::make_shared<cabinet::UserImpulse>();
    ir->name = "test.wav";
    ir->sample_rate = rate;
    ir->left = std::move(left);
    return ir;
}

StageSettings User(bool normalise = false) {
    StageSettings s;
    s.choice = cabinet::kUserChoice;
    s.normalise = normalise;
    return s;
}

// Runs frames of a constant input through the stage in blocks of 64, the
// settings adopted at each block's start.
std::vector<double> Played(Stage& stage, const StageSettings& s, int frames, double input = 0.5) {
    std::vector<double> out;
    for (int done = 0; done < frames; done += 64) {
        stage.Adopt(s, false);
        double l[64], r[64];
        for (int i = 0; i < 64; ++i) l[i] = r[i] = input;
        stage.Process(l, r, 64);
        out.insert(out.end(), l, l + 64);
    }
    return out;
}

double LargestStep(const std::vector<double>& y) {
    double step = 0;
    for (std::size_t i = 1; i < y.size(); ++i) step = std::fmax(step, std::fabs(y[i] - y[i - 1]));
    return step;
}

TEST(CabinetStage, OffRunsNothingAndLeavesTheSignalToTheBit) {
    Stage stage;
    stage.Prepare(48000);
    StageSettings off;
    off.mix = 0.3;
    off.level = 4;
    stage.Adopt(off, true);
    EXPECT_FALSE(stage.Active());
    double l[3] = {0.1, -0.0, 1e-300}, r[3] = {0.2, 0.3, -0.4};
    stage.Process(l, r, 3);
    EXPECT_EQ(l[0], 0.1);
    EXPECT_TRUE(std::signbit(l[1]));
    EXPECT_EQ(l[2], 1e-300);
    EXPECT_EQ(r[2], -0.4);
}

TEST(CabinetStage, AUnitImpulseUnnormalisedPassesTheSignal) {
    Stage stage;
    stage.Prepare(44100);
    stage.SetUserImpulse(Impulse({1.0f}, 44100));
    stage.Adopt(User(), true);
    ASSERT_TRUE(stage.Active());
    std::vector<double> l(300), r(300);
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = r[i] = std::sin(0.01 * static_cast<double>(i * i));
    const std::vector<double> in = l;
    stage.Process(l.data(), r.data(), 300);
    for (std::size_t i = 0; i < l.size(); ++i) {
        EXPECT_NEAR(l[i], in[i], 1e-12) << i;
        EXPECT_EQ(r[i], l[i]) << "mono: the left result on both sides";
    }
}

// A new IR for the voice playing, twice before the audio thread looks (the
// first never heard), then once more: each change glides over the fade,
// and what plays afterwards is the newest.
TEST(CabinetStage, ANewUserImpulseFadesFromTheOneThatPlayed) {
    Stage stage;
    stage.Prepare(48000);
    stage.SetUserImpulse(Impulse({1.0f}));
    stage.Adopt(User(), true);
    const int fade = OutputLevel::GlideFrames(48000, Stage::kFadeSeconds);
    EXPECT_NEAR(Played(stage, User(), 64).back(), 0.5, 1e-12);

    stage.SetUserImpulse(Impulse({0.25f}));
    stage.SetUserImpulse(Impulse({0.5f}));
    std::vector<double> y = Played(stage, User(), fade + 128);
    EXPECT_NEAR(y.back(), 0.25, 1e-12);
    EXPECT_LE(LargestStep(y), 0.25 / fade * 1.01);

    stage.Collect();
    stage.SetUserImpulse(Impulse({-1.0f}));
    y = Played(stage, User(), fade + 128);
    EXPECT_NEAR(y.back(), -0.5, 1e-12);
    EXPECT_LE(LargestStep(y), 0.75 / fade * 1.01);
}

// From the user IR to a built-in cabinet and back before the fade ends: the
// fade turns round where it stands rather than running out first (a
// constant input, which the built-in cabinet does not pass, shows how much
// of the user IR is heard). Then Off: once that fade is over, nothing runs.
TEST(CabinetStage, AChangeBackDuringAFadeTurnsItRound) {
    Stage stage;
    stage.Prepare(48000);
    stage.SetUserImpulse(Impulse({1.0f}));
    stage.Adopt(User(), true);
    StageSettings builtin;
    builtin.choice = 1;
    const int fade = OutputLevel::GlideFrames(48000, Stage::kFadeSeconds);
    std::vector<double> y = Played(stage, builtin, 320);
    const std::vector<double> back = Played(stage, User(), 2048);
    y.insert(y.end(), back.begin(), back.end());
    double lowest = 1;
    for (double v : y) lowest = std::fmin(lowest, v);
    EXPECT_GT(lowest, 0.5 * (1 - 384.0 / fade) - 0.01);
    EXPECT_NEAR(y.back(), 0.5, 1e-12);
    // The built-in cabinet's own answer to the input it starts hearing, at
    // the fade's small gain; a jump would be 0.5.
    EXPECT_LE(LargestStep(y), 0.01);

    StageSettings off;
    const std::vector<double> quiet = Played(stage, off, 2048);
    EXPECT_EQ(quiet.back(), 0.5);
    EXPECT_FALSE(stage.Active());
}

// The user IR is brought to the built-ins' loudness, whatever its level and
// rate: a built-in cabinet loaded as the player's own gets the same gain at
// its rate and resampled, a quieter copy the difference on top, and the
// mean of the built-ins' own gains is one.
TEST(CabinetStage, TheUserImpulseIsNormalisedToTheBuiltIns) {
    const cabinet::BuiltinCabinet* cab = cabinet::BuiltinCabinetAt(2);
    ASSERT_NE(cab, nullptr);
    const std::vector<float> taps(cab->samples, cab->samples + cab->length);
    std::vector<float> quiet = taps;
    for (float& t : quiet) t *= 0.125f;
    const struct {
        std::vector<float> taps;
        double rate, session, gain;
    } cases[] = {{taps, 48000, 48000, 1}, {taps, 48000, 96000, 1}, {taps, 48000, 44100, 1}, {quiet, 48000, 48000, 8}};
    double first = 0;
    for (const auto& c : cases) {
        Stage stage;
        stage.Prepare(c.session);
        stage.SetUserImpulse(Impulse(c.taps, c.rate));
        const double gain = stage.UserNormalisingGain() / c.gain;
        if (first == 0) first = gain;
        EXPECT_NEAR(gain / first, 1, 1e-3) << c.session;
    }
    double power = 0;
    for (std::size_t i = 0; i < cabinet::BuiltinCabinetCount(); ++i) {
        const cabinet::BuiltinCabinet* b = cabinet::BuiltinCabinetAt(i);
        const double g = cabinet::NormalisingGain(std::vector<double>(b->samples, b->samples + b->length), b->sample_rate);
        power += 1 / (g * g);
    }
    EXPECT_NEAR(power / static_cast<double>(cabinet::BuiltinCabinetCount()), 1, 1e-12);
}

}  // namespace

namespace {

// The Cabinet control's value texts are the built-in cabinets' names in the
// table's order, between Off and User.
TEST(CabinetStage, TheCabinetControlNamesTheBuiltInsInOrder) {
    const Control* cabinet = nullptr;
    for (const Control& c : kControls)
        if (c.slider == kCabinetSlider) cabinet = &c;
    ASSERT_NE(cabinet, nullptr);
    ASSERT_EQ(cabinet::BuiltinCabinetCount(), static_cast<std::size_t>(cabinet::kBuiltinChoices));
    EXPECT_STREQ(cabinet->names[0], "Off");
    for (int i = 0; i < cabinet::kBuiltinChoices; ++i)
        EXPECT_STREQ(cabinet->names[static_cast<std::size_t>(i + 1)], cabinet::BuiltinCabinetAt(static_cast<std::size_t>(i))->name);
    EXPECT_STREQ(cabinet->names[cabinet::kUserChoice], "User");
    EXPECT_EQ(cabinet->maximum, cabinet::kUserChoice);
}

}  // namespace
