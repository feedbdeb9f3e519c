// High quality's resampling filters against their design (effect/steep_taps.h,
// made by tools/design_steep_filters.py): each filter's passband, stopband
// and delay from its taps, and the levels as the chain runs them, nested
// around an identity, delaying by Standard's delay plus whole samples.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "effect/steep_filters.h"

namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

Complex Response(const SteepDesign& d, double theta) {
    Complex sum = 0;
    for (int n = 0; n < d.count; ++n) sum += d.taps[n] * std::polar(1.0, -n * theta);
    return sum;
}

struct FilterGoal {
    const char* name;
    double rate, delay;            // Hz at 44.1 kHz; sub-samples
    double pass_hz, ripple_db;     // |H| within ripple_db of 1 up to pass_hz
    double stop_hz, stop_db;       // and at most stop_db from stop_hz on
};

// The passband reaches 18 kHz (21 kHz for the inner levels, which only ever
// see what the outer one passes); the stopband begins where a component
// would fold into the audible band at the next rate down.
constexpr FilterGoal kGoals[kSteepLevels] = {
    {"outer", 88200, 12.5, 18000, 0.2, 23000, -59},
    {"middle", 176400, 4.5, 21000, 0.05, 66150, -73},
    {"inner", 352800, 1.75, 21000, 0.05, 154350, -64},
    {"core", 705600, 1.5, 21000, 0.05, 330750, -76},
};

TEST(SteepDesign, PassbandStopbandAndDelay) {
    for (int level = 0; level < kSteepLevels; ++level) {
        const SteepDesign& d = kSteepDesigns[level];
        const FilterGoal& goal = kGoals[level];
        ASSERT_LE(d.count, SteepLevel::kMaxTaps);
        ASSERT_EQ(d.count % 2, 0) << goal.name << ": two whole phases";
        for (double hz = 0; hz <= goal.pass_hz; hz += 100) {
            const double theta = 2 * kPi * hz / goal.rate;
            EXPECT_LE(std::fabs(20 * std::log10(std::abs(Response(d, theta)))), goal.ripple_db)
                << goal.name << ", " << hz << " Hz";
            // The phase of a pure delay of `delay` sub-samples, within a
            // tenth of a sub-sample's worth.
            if (hz > 0) {
                EXPECT_LE(std::fabs(std::arg(Response(d, theta) * std::polar(1.0, theta * goal.delay))), theta * 0.1)
                    << goal.name << ", " << hz << " Hz";
            }
        }
        for (double hz = goal.stop_hz; hz <= goal.rate / 2; hz += 50)
            EXPECT_LE(20 * std::log10(std::abs(Response(d, 2 * kPi * hz / goal.rate))), goal.stop_db)
                << goal.name << ", " << hz << " Hz";
    }
}

// One base sample through `levels` levels around an identity, as the plain
// chain nests them.
double Through(SteepLevel* state, int level, int levels, double x) {
    double up[2], processed[2], out;
    SteepInterpolate(state[level], kSteepDesigns[level], &x, up, 1);
    for (int i = 0; i < 2; ++i) processed[i] = level + 1 < levels ? Through(state, level + 1, levels, up[i]) : up[i];
    SteepDecimate(state[level], kSteepDesigns[level], processed, &out, 1);
    return out;
}

// A low tone through 2x, 4x and 8x (four levels, the waveshaper at 16x)
// comes out at unity gain (within the passband ripple), delayed by
// Standard's half-bands' 2.5, 3.75 and 4.375 samples plus 10, 11 and 11.
TEST(SteepDesign, NestedLevelsDelayByStandardsDelayPlusWholeSamples) {
    constexpr double kExpected[5] = {0, 12.5, 14.75, 0, 15.375};
    constexpr int kFrames = 4048;  // measured over the last 2000: whole periods of 441 Hz
    const double omega = 2 * kPi * 441 / 44100;
    for (int levels : {1, 2, 4}) {
        SteepLevel state[kSteepLevels];
        Complex in = 0, out = 0;
        for (int n = 0; n < kFrames; ++n) {
            const double x = std::sin(omega * n);
            const double y = Through(state, 0, levels, x);
            if (n >= kFrames - 2000) {
                in += x * std::polar(1.0, -omega * n);
                out += y * std::polar(1.0, -omega * n);
            }
        }
        const Complex ratio = out / in;
        EXPECT_NEAR(std::abs(ratio), 1.0, 0.01) << levels << " levels";  // within the ripple
        EXPECT_NEAR(-std::arg(ratio) / omega, kExpected[levels], 0.1) << levels << " levels";
    }
}

}  // namespace
