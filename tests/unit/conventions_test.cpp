// Integer conversion, tolerant comparison, paged memory, slider access and
// loop caps: the edges where these decide results.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/conventions.h"
#include "support/test_effects.h"

namespace {

TEST(ToInt, BiasesAwayFromZeroThenTruncates) {
    struct Case {
        double x;
        std::int32_t expected;
    };
    const Case cases[] = {
        {2.99995, 3},   {2.9998, 2},     {-2.99995, -3}, {0.00005, 0},   {0.99995, 1},
        {0.9998, 0},    {-0.99995, -1},  {-0.5, 0},      {64.3, 64},     {2147483647.0, 2147483647},
        {-2147483648.0, std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) EXPECT_EQ(ToInt(c.x), c.expected) << c.x;
}

TEST(ToInt, NanAndOutOfRangeGiveTheLowestInteger) {
    const std::int32_t low = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(ToInt(std::nan("")), low);
    EXPECT_EQ(ToInt(3e9), low);
    EXPECT_EQ(ToInt(-3e9), low);
    EXPECT_EQ(ToInt(INFINITY), low);
}

TEST(IsEqual, StrictToleranceOfOneHundredThousandth) {
    EXPECT_TRUE(IsEqual(1.0, 1.000009));
    EXPECT_FALSE(IsEqual(1.0, 1.00001));
    EXPECT_FALSE(IsEqual(0.0, 0.00001));
    EXPECT_TRUE(IsEqual(0.0, 0.000001));
    EXPECT_FALSE(IsEqual(std::nan(""), 0.0));
    EXPECT_FALSE(IsEqual(0.0, std::nan("")));
}

TEST(MinMax, NanOperandYieldsTheOther) {
    EXPECT_EQ(Min(std::nan(""), 3.0), 3.0);
    EXPECT_EQ(Max(2.0, std::nan("")), 2.0);
}

TEST(MemoryCell, PagesAreCreatedOnFirstAccessAndKeyedBySignedShift) {
    testing_support::RecordingEffect effect;
    EXPECT_EQ(effect.MemoryCell(70000), 0.0);
    ASSERT_EQ(effect.memory_pages.count(1), 1u);
    EXPECT_EQ(effect.memory_pages[1].size(), 65536u);

    effect.MemoryCell(-1) = 5.0;
    effect.MemoryCell(65535) = 7.0;
    EXPECT_EQ(effect.memory_pages[-1][65535], 5.0);
    EXPECT_EQ(effect.memory_pages[0][65535], 7.0);
    EXPECT_EQ(effect.MemoryCell(-1), 5.0);

    // NaN lands in the lowest page at offset 0.
    effect.MemoryCell(std::nan("")) = 9.0;
    EXPECT_EQ(effect.memory_pages[-32768][0], 9.0);

    // A page resized behind the runtime's back is brought back to full size.
    effect.memory_pages[1].resize(10);
    effect.MemoryCell(65536 + 3) = 1.0;
    EXPECT_EQ(effect.memory_pages[1].size(), 65536u);
}

TEST(MemoryCell, ResetDropsEveryPageButMakesPageZeroAfresh) {
    testing_support::RecordingEffect effect;
    ASSERT_EQ(effect.memory_pages.count(0), 1u);  // from construction on
    effect.MemoryCell(5) = 3.0;
    effect.MemoryCell(70000) = 4.0;
    effect.Reset();
    ASSERT_EQ(effect.memory_pages.size(), 1u);
    EXPECT_EQ(effect.memory_pages[0].size(), 65536u);
    EXPECT_EQ(effect.MemoryCell(5), 0.0);
}

TEST(SliderCell, WrapsIntoTheLow7Bits) {
    testing_support::RecordingEffect effect;
    effect.slider_values[1] = 11.0;
    effect.slider_values[127] = 22.0;
    EXPECT_EQ(effect.SliderCell(129).load(), 11.0);
    EXPECT_EQ(effect.SliderCell(-1).load(), 22.0);
    EXPECT_EQ(effect.SliderCell(0.99995).load(), 11.0);
}

TEST(Loops, ConditionalLoopStopsAfterOneMillionPasses) {
    long passes = 0;
    RepeatWhile([&] {
        ++passes;
        return true;
    });
    EXPECT_EQ(passes, 1000000);

    passes = 0;
    RepeatWhile([&] { return ++passes < 3; });
    EXPECT_EQ(passes, 3);
}

TEST(Loops, CountedLoopTruncatesWithoutBiasAndCaps) {
    struct Case {
        double count;
        long passes;
    };
    const Case cases[] = {{2.9999, 2}, {0.5, 0}, {-3, 0}, {5e6, 1000000}, {std::nan(""), 0}, {1.0, 1}};
    for (const Case& c : cases) {
        long passes = 0;
        RepeatCount(c.count, [&] { ++passes; });
        EXPECT_EQ(passes, c.passes) << c.count;
    }
}

}  // namespace
