// The per-channel chain's memories across setting changes.
#include <gtest/gtest.h>

#include "effect/coefficients.h"
#include "effect/sample_chain.h"

namespace {

Coefficients Plain(double os_index, double stages) {
    CoefficientInputs in;
    in.oversample = os_index;
    in.stages = stages;
    return ComputeCoefficients(WithInitConstants(in));
}

TEST(SampleChain, IdleLevelsKeepTheirMemoryAcrossSettingChanges) {
    ChannelState s;
    Coefficients eight = Plain(3, 9), two = Plain(1, 9);
    for (int i = 0; i < 32; ++i) process_channel(eight, s, 0.1 * (i % 5));
    HalfbandLevel a = s.level_a, c = s.level_c;
    EXPECT_NE(a.in1, 0);

    // At 2x only the level next to the waveshaper runs, and it goes on from
    // where it was at 8x.
    process_channel(two, s, 0.2);
    EXPECT_EQ(s.level_c.in1, c.in1);
    EXPECT_EQ(s.level_c.q1, c.q1);
    EXPECT_EQ(s.level_a.in2, a.in1);
}

TEST(SampleChain, NoStagesPassesTheHighPassOutputOnAtTheBaseRate) {
    Coefficients none = Plain(0, 0);
    ChannelState s;
    double out = process_channel(none, s, 0.5);
    // No waveshaping: the tone stack sees the high-pass output plus the guard.
    double h = none.hp_b0 * 0.5;
    EXPECT_EQ(out, none.tone_b0 * (h + 1e-10));
    EXPECT_EQ(s.lp_state, 0);
}

}  // namespace
