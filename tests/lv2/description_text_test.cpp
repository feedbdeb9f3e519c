// What the build-time tools write into the bundle's Turtle: numbers in the
// literal forms hosts read as the control's values, and port indexes that
// stay where sessions expect them as controls are added.
#include <gtest/gtest.h>

#include "plugin/lv2/lv2_ports.h"
#include "plugin/lv2/turtle_text.h"

namespace {

TEST(Lv2Description, NumbersAreTurtleLiteralsOfTheSameValue) {
    struct Case {
        double value;
        bool integer;
        const char* text;
    };
    const Case cases[] = {
        {50, false, "50.0"},       {-16, false, "-16.0"},   {0.1, false, "0.1"}, {0, false, "0.0"},
        {0.00001, false, "1e-05"}, {9, true, "9"},          {-24, true, "-24"},  {0.5, true, "0.5"},
        {1e20, true, "1e+20"},     {0.001, false, "0.001"},
    };
    for (const Case& c : cases) EXPECT_EQ(turtle::Number(c.value, c.integer), c.text) << c.value;
}

// The first ten controls keep ports 4..13, the latency port stays 14, the
// next nine controls 15..23, the atom ports 24 and 25, and every later
// control follows them in order, however many there are.
TEST(Lv2Description, ControlPortsKeepTheirIndexesAsControlsAreAdded) {
    EXPECT_EQ(lv2port::kLatency, 14u);
    EXPECT_EQ(lv2port::kEventsIn, 24u);
    EXPECT_EQ(lv2port::kEventsOut, 25u);
    for (std::uint32_t i = 0; i < 40; ++i) {
        const std::uint32_t port = lv2port::ControlPort(i);
        EXPECT_EQ(port, i < 10 ? 4 + i : i < 19 ? 5 + i : 7 + i);
        EXPECT_EQ(lv2port::ControlIndex(port), i);
    }
    for (std::uint32_t port = 0; port < lv2port::kPortCount + 2; ++port)
        EXPECT_EQ(lv2port::IsControlPort(port),
                  port >= 4 && port != 14 && port != 24 && port != 25 && port < lv2port::kPortCount)
            << port;
}

}  // namespace
