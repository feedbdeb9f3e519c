// States between the CLAP plug-in and the LV2 plug-in, both ways, where the
// LV2 binary is built: each restores the other's state to the same settings
// and the same sound.
#include <gtest/gtest.h>

#include <cstring>

#include "clap_test_host.h"
#include "lv2_test_host.h"
#include "vst_reference.h"

namespace {

using namespace claptest;

::testing::AssertionResult SameSamples(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "lengths " << a.size() << " and " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "sample " << i << ": " << a[i] << " and " << b[i];
    return ::testing::AssertionSuccess();
}

TEST(ClapLv2State, EachRestoresTheOthersStateToTheSameSound) {
    const TestSignal signal(3000);

    // LV2 to CLAP.
    lv2test::Lv2Plugin lv2(48000);
    ASSERT_TRUE(lv2.Ready());
    lv2.controls[2] = 0.4f;   // gain
    lv2.controls[8] = -4.5f;  // output
    lv2.controls[9] = 1;      // oversample 2x
    lv2.Run(signal.left, signal.right, 256);  // the ports reach the preamp
    lv2test::SavedProperty saved;
    ASSERT_EQ(lv2.Save(saved), LV2_STATE_SUCCESS);
    TestHost host;
    ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready());
    ByteStreams stream;
    stream.bytes = saved.bytes;
    ASSERT_TRUE(clap.State()->load(clap.Plugin(), stream.In()));
    EXPECT_FLOAT_EQ(static_cast<float>(clap.Value(3)), 0.4f);  // the state holds 32-bit floats
    EXPECT_EQ(clap.Value(16), -4.5);
    EXPECT_EQ(clap.Value(20), 1);

    // CLAP to LV2: a fresh LV2 instance restores it and sounds as the CLAP
    // plug-in does.
    clap.Set(5, 0);  // stereo on
    ByteStreams again;
    ASSERT_TRUE(clap.State()->save(clap.Plugin(), again.Out()));
    lv2test::Lv2Plugin restored(48000);
    ASSERT_TRUE(restored.Ready());
    lv2test::SavedProperty property = saved;
    property.bytes = again.bytes;
    ASSERT_EQ(restored.Restore(property), LV2_STATE_SUCCESS);
    ASSERT_TRUE(clap.Activate());
    EXPECT_TRUE(SameSamples(clap.Run(signal.left, signal.right, 256), restored.Run(signal.left, signal.right, 256)));
}

}  // namespace
