// The built-in cabinets' table as the plug-in will list and load it: the
// names the editor shows, each a 48 kHz mono response of 8192 finite
// samples whose onset is at the first sample (minimum phase: no added
// delay) and which has faded to silence at its end.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "effect/cabinet/builtin_cabinets.h"

namespace {

using cabinet::BuiltinCabinet;

TEST(BuiltinCabinets, ListTheFourCabinetsByTheirEditorNames) {
    const char* names[] = {"1x12 Open Back", "2x12 Combo", "4x12 Closed", "Small Combo"};
    ASSERT_EQ(cabinet::BuiltinCabinetCount(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const BuiltinCabinet* c = cabinet::BuiltinCabinetAt(i);
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->name, names[i]);
        EXPECT_EQ(cabinet::FindBuiltinCabinet(names[i]), c);
    }
}

TEST(BuiltinCabinets, OutOfRangeAndUnknownNamesFindNothing) {
    EXPECT_EQ(cabinet::BuiltinCabinetAt(cabinet::BuiltinCabinetCount()), nullptr);
    EXPECT_EQ(cabinet::BuiltinCabinetAt(static_cast<std::size_t>(-1)), nullptr);
    for (const char* name : {"", "4x12 closed", "4x12 Closed ", "Small"})
        EXPECT_EQ(cabinet::FindBuiltinCabinet(name), nullptr) << "'" << name << "'";
    EXPECT_EQ(cabinet::FindBuiltinCabinet(nullptr), nullptr);
}

TEST(BuiltinCabinets, EachIsAFiniteMinimumPhaseResponseThatFadesOut) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < cabinet::BuiltinCabinetCount(); ++i) {
        const BuiltinCabinet& c = *cabinet::BuiltinCabinetAt(i);
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(seen.insert(c.name).second) << "a name twice";
        EXPECT_EQ(c.sample_rate, 48000);
        ASSERT_EQ(c.length, 8192u);
        double peak = 0, energy = 0, early = 0, tail = 0;
        std::size_t peak_at = 0;
        for (std::size_t n = 0; n < c.length; ++n) {
            const double v = c.samples[n];
            ASSERT_TRUE(std::isfinite(v)) << "sample " << n;
            if (std::fabs(v) > peak) peak = std::fabs(v), peak_at = n;
            energy += v * v;
            if (n < 240) early += v * v;  // the first 5 ms
            if (n >= c.length - 48) tail = std::max(tail, std::fabs(v));
        }
        EXPECT_GT(peak, 0.01);
        EXPECT_LT(peak, 4.0);
        // The onset at t = 0: the peak within the first millisecond and
        // most of the energy in the first 5 ms.
        EXPECT_LT(peak_at, 48u);
        EXPECT_GT(early / energy, 0.8);
        EXPECT_NE(c.samples[0], 0.0f);
        // Faded out: the last millisecond far below the peak, the last
        // sample silent.
        EXPECT_LT(tail, peak * 1e-3);
        EXPECT_EQ(c.samples[c.length - 1], 0.0f);
    }
}

}  // namespace
