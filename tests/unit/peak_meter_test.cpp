// The rig page's peak meter: what it reads from a tap, how its bar and its
// hold line fall, and the scale it is drawn on.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "effect/peak_meter.h"

namespace {

void WriteTone(SignalTap& tap, double peak, std::size_t frames, bool right_only = false) {
    std::vector<double> tone(frames), silence(frames, 0.0);
    for (std::size_t i = 0; i < frames; ++i)
        tone[i] = peak * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 48000);
    tap.Write(right_only ? silence.data() : tone.data(), right_only ? tone.data() : silence.data(), frames);
}

TEST(PeakMeter, AToneReadsItsPeakOnEitherChannel) {
    const struct {
        double peak;
        bool right_only;
        double db;
    } cases[] = {{0.5, false, -6.0206}, {1.0, false, 0}, {0.1, true, -20}, {0.001, false, -60}};
    for (const auto& c : cases) {
        SignalTap tap;
        PeakMeter meter;
        WriteTone(tap, c.peak, 4800, c.right_only);
        meter.Update(tap, 1000);
        EXPECT_NEAR(meter.LevelDb(), c.db, 1e-3) << c.peak;
        EXPECT_NEAR(meter.HoldDb(), c.db, 1e-3) << c.peak;
    }
    SignalTap silent;
    PeakMeter meter;
    meter.Update(silent, 1000);
    EXPECT_LT(meter.LevelDb(), PeakMeter::kFloorDb);
    EXPECT_LT(meter.HoldDb(), PeakMeter::kFloorDb);
}

// Each update reads only what was written since the last, so a peak shows
// once and then falls; the hold line stays 1.5 s at the highest peak, then
// falls at the bar's rate (20 dB a second), never below the bar.
TEST(PeakMeter, TheBarFallsAtOnceAndTheHoldLineAfterItsHold) {
    SignalTap tap;
    PeakMeter meter;
    WriteTone(tap, 0.5, 4800);
    meter.Update(tap, 10000);
    WriteTone(tap, 0.01, 4800);  // -40 dBFS from here on
    const struct {
        std::uint32_t at_ms;
        double level, hold;
    } steps[] = {
        {10500, -16.02, -6.02},   // the bar 10 dB down, the hold as it was
        {11500, -36.02, -6.02},   // the bar meets the quieter tone; the hold at its last moment
        {12000, -40.00, -16.02},  // ...and stays there; the hold half a second past: 10 dB down
        {13000, -40.00, -36.02},
        {14000, -40.00, -40.00},  // down to the bar, no further
    };
    for (const auto& s : steps) {
        WriteTone(tap, 0.01, 480);
        meter.Update(tap, s.at_ms);
        EXPECT_NEAR(meter.LevelDb(), s.level, 0.01) << s.at_ms;
        EXPECT_NEAR(meter.HoldDb(), s.hold, 0.01) << s.at_ms;
    }
    WriteTone(tap, 0.25, 480);  // a new peak above the falling line takes it
    meter.Update(tap, 14100);
    EXPECT_NEAR(meter.HoldDb(), -12.04, 0.01);
}

TEST(PeakMeter, TheScaleIsInStraightPiecesThroughItsMarks) {
    const struct {
        double db, depth;
    } cases[] = {{3, 0},      {0, 0},      {-3, 0.125}, {-6, 0.25}, {-9, 0.375},  {-12, 0.5},
                 {-18, 0.625}, {-24, 0.75}, {-42, 0.875}, {-60, 1},  {-120, 1}, {-INFINITY, 1}, {NAN, 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(MeterDepth(c.db), c.depth) << c.db;
}

}  // namespace
