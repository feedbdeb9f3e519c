// One state in every format: the LV2 plug-in's saved property restores in
// the VST 3 plug-in and the VST 3 state in the LV2 plug-in, with the same
// settings and the same sound after it.
#include <gtest/gtest.h>

#include "lv2/lv2_test_host.h"
#include "vst3_test_host.h"

namespace {

TEST(Vst3State, MovesBothWaysWithTheLv2Plugin) {
    lv2test::Lv2Plugin lv2;
    ASSERT_TRUE(lv2.Ready());
    lv2.controls = lv2test::Lv2Plugin(48000.0).controls;
    lv2.controls[2] = 0.4f;   // gain
    lv2.controls[8] = -6.0f;  // output
    lv2.controls[9] = 1.0f;   // oversample 2x
    lv2.RunNothing();
    lv2test::SavedProperty saved;
    ASSERT_EQ(lv2.Save(saved), LV2_STATE_SUCCESS);
    ASSERT_EQ(saved.bytes.size(), 260u);

    vst3test::Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    ASSERT_EQ(plugin.Restore(saved.bytes), vst3::kResultOk);
    EXPECT_EQ(plugin.Chunk(), saved.bytes);
    EXPECT_EQ(plugin.processor->getLatencySamples(), 3u);
    EXPECT_EQ(plugin.Text(2, plugin.controller->getParamNormalized(2)), "0.40");
    EXPECT_EQ(plugin.Text(8, plugin.controller->getParamNormalized(8)), "-6.00");

    // Back: another setting saved by the VST 3 plug-in (with its bypass
    // after the chunk), restored in a fresh LV2 instance.
    plugin.Set({{9, 1.0f}, {10, 1.0f}, {1000, 1.0f}});
    const std::vector<unsigned char> state = plugin.State();
    lv2test::Lv2Plugin other;
    ASSERT_TRUE(other.Ready());
    lv2test::SavedProperty property = saved;
    property.bytes = state;
    ASSERT_EQ(other.Restore(property), LV2_STATE_SUCCESS);
    other.RunNothing();
    EXPECT_EQ(other.latency, 16.0f);
    lv2test::SavedProperty again;
    ASSERT_EQ(other.Save(again), LV2_STATE_SUCCESS);
    EXPECT_EQ(again.bytes, plugin.Chunk());
}

}  // namespace
