// The VST 3 plug-in's state, with its bypass after the chunk, restores in
// the CLAP plug-in: the same settings, saved back as the same chunk.
#include <gtest/gtest.h>

#include "clap/clap_test_host.h"
#include "vst3_test_host.h"

namespace {

TEST(Vst3State, RestoresInTheClapPlugin) {
    vst3test::Vst3Plugin plugin;
    ASSERT_TRUE(plugin.Ready());
    plugin.Set({{2, 0.4f}, {8, 0.25f}, {9, 1.0f}, {1000, 1.0f}});  // gain, output, oversample 2x, bypass
    const std::vector<unsigned char> state = plugin.State();
    ASSERT_GT(state.size(), 260u);

    claptest::TestHost host;
    claptest::ClapPlugin clap(host);
    ASSERT_TRUE(clap.Ready());
    claptest::ByteStreams in;
    in.bytes = state;
    ASSERT_TRUE(clap.State()->load(clap.Plugin(), in.In()));
    claptest::ByteStreams out;
    ASSERT_TRUE(clap.State()->save(clap.Plugin(), out.Out()));
    EXPECT_EQ(out.bytes, plugin.Chunk());
}

}  // namespace
