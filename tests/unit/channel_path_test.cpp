// The general channel path. The channel count is read once per module, by the
// first processing call, so this runs in a process of its own.
#include <gtest/gtest.h>

#include "support/test_effects.h"

namespace {

using namespace testing_support;

class ThreeChannels : public RecordingEffect {
public:
    ThreeChannels() { io_channels = 3; }
    void OnSample() override {
        ++samples;
        order_seen = sample_vars[0] * 100 + sample_vars[1] * 10 + sample_vars[2];
        for (int c = 0; c < 3; ++c) sample_vars[c] = sample_vars[c] + c * 1000;
    }
    double order_seen = 0;
};

class OneChannel : public RecordingEffect {
public:
    OneChannel() { io_channels = 1; }
};

TEST(ChannelPath, EveryChannelIsCopiedInAndOutAroundEachFrame) {
    Instance<ThreeChannels> instance;
    ASSERT_EQ(instance->Effect()->numInputs, 3);
    instance->Open();
    instance->Resume();
    double a[2] = {1, 4}, b[2] = {2, 5}, c[2] = {3, 6};
    double* io[3] = {a, b, c};
    instance->ProcessDoubleReplacing(io, io, 2);  // in place
    EXPECT_EQ(instance.effect->samples, 2);
    EXPECT_EQ(instance.effect->order_seen, 456.0);
    EXPECT_EQ(std::vector<double>({a[0], b[0], c[0], a[1], b[1], c[1]}),
              std::vector<double>({1, 1002, 2003, 4, 1005, 2006}));

    // A later instance with one channel still uses the count read first.
    Instance<OneChannel> single;
    single->Open();
    single->Resume();
    double x[1] = {1}, y[1] = {2}, z[1] = {3};
    double* three[3] = {x, y, z};
    single->ProcessDoubleReplacing(three, three, 1);
    EXPECT_EQ(single.effect->samples, 1);
    EXPECT_EQ(y[0], -2.0);  // the recording effect's second-channel rule ran on channel 1
}

}  // namespace
