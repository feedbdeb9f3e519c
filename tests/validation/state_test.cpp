// State restored from whatever bytes a host hands over: the instance keeps
// working, and only a well-formed chunk changes its parameters.
#include <cstring>
#include <limits>
#include <thread>

#include "validation_support.h"

namespace {

using namespace validation;

// Feeds saved state back into a running plugin instance, intact or damaged, and checks that
// parameters and audio stay usable. The tests take a chunk from GetChunk, alter it or not, and
// restore it through SetChunk or a raw effSetChunk dispatch. They then read the parameters back
// and run a loud signal through the instance. One test does this while a second thread is
// processing audio.
std::vector<float> Parameters(host::PluginInstance& plugin) {
    std::vector<float> values;
    for (VstInt32 i = 0; i < kParamCount; ++i) values.push_back(plugin.GetParameter(i));
    return values;
}

// A square wave with a 50-sample period at 0.9, run as four blocks of 128, must come out finite
// and within kOutputLimit. ASSERT_ returns from this helper only, so the calling test carries on
// after a failure here.
void ExpectStillProcesses(host::PluginInstance& plugin) {
    Stereo<float> input(512);
    for (std::size_t i = 0; i < input.Frames(); ++i) input.left[i] = input.right[i] = (i % 50 < 25) ? 0.9f : -0.9f;
    Stereo<float> output = RunBlocks(plugin, input, 128);
    ASSERT_EQ(FirstBadSample(output.left), -1);
    ASSERT_EQ(FirstBadSample(output.right), -1);
    for (VstInt32 i = 0; i < kParamCount; ++i) {
        float value = plugin.GetParameter(i);
        ASSERT_TRUE(std::isfinite(value)) << "parameter " << i << " is " << value;  // unclamped by design
    }
}

// Restores `size` bytes from `bytes` starting at an odd address.
VstIntPtr RestoreMisaligned(host::PluginInstance& plugin, const std::vector<unsigned char>& bytes, bool preset) {
    // The vector's storage starts at an aligned address, so one byte further on is odd. The
    // storage is freed on return, so the plugin must be done with the bytes by the time Dispatch
    // returns.
    std::vector<unsigned char> storage(bytes.size() + 1);
    std::memcpy(storage.data() + 1, bytes.data(), bytes.size());
    return plugin.Dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(bytes.size()), storage.data() + 1);
}

TEST(State, ChunkRoundTripsFromAnOddAddressInBothKinds) {
    for (bool preset : {false, true}) {
        auto source = Running();
        // Gives 1/11 to 10/11: all different and inside 0..1, so a swapped or dropped field shows
        // up in the comparison.
        for (VstInt32 i = 0; i < kParamCount; ++i) source->SetParameter(i, static_cast<float>(i + 1) / 11.0f);
        std::vector<unsigned char> chunk = source->GetChunk(preset);
        ASSERT_EQ(chunk.size(), 260u);
        auto target = Running();
        RestoreMisaligned(*target, chunk, preset);
        EXPECT_EQ(Parameters(*target), Parameters(*source)) << preset;
        ExpectStillProcesses(*target);
    }
}

TEST(State, MalformedChunksKeepTheInstanceWorking) {
    auto plugin = Running();
    std::vector<unsigned char> valid = plugin->GetChunk(false);
    ASSERT_EQ(valid.size(), 260u);
    std::vector<std::pair<std::string, std::vector<unsigned char>>> chunks;
    for (std::size_t size : {1u, 3u, 4u, 7u, 8u, 129u, 255u, 259u})  // truncated, odd sizes among them
        chunks.emplace_back("truncated " + std::to_string(size),
                            std::vector<unsigned char>(valid.begin(), valid.begin() + static_cast<long>(size)));
    for (std::size_t extra : {1u, 3u, 260u, 4096u}) {  // oversized
        auto longer = valid;
        // The first 260 bytes stay a valid chunk; only the tail is foreign.
        longer.resize(valid.size() + extra, 0xA5);
        chunks.emplace_back("oversized +" + std::to_string(extra), longer);
    }
    Noise noise(7);
    for (std::size_t size : {5u, 260u, 261u, 1000u}) {  // random
        std::vector<unsigned char> random(size);
        // The cast keeps the low eight bits, and the fixed seed gives the same bytes on every run.
        for (auto& byte : random) byte = static_cast<unsigned char>(noise.Next());
        chunks.emplace_back("random " + std::to_string(size), random);
    }
    for (int fill : {0x00, 0xFF, 0x7F}) {  // zeros, NaNs, huge values
        // Four 0x7F bytes read as a float are about 3.396e38, finite but just under the largest
        // float. The label prints the fill in decimal, so 0xFF appears as "filled 255".
        chunks.emplace_back("filled " + std::to_string(fill), std::vector<unsigned char>(260, static_cast<unsigned char>(fill)));
    }
    for (const auto& [name, bytes] : chunks)
        for (bool preset : {false, true}) {
            SCOPED_TRACE(name);
            plugin->SetChunk(bytes, preset);
            ExpectStillProcesses(*plugin);
            RestoreMisaligned(*plugin, bytes, preset);
            ExpectStillProcesses(*plugin);
            // Puts known parameters back before the next case; the instance itself is kept, so
            // lasting damage from one chunk would still surface in later ones.
            plugin->SetChunk(valid, false);
        }
}

TEST(State, NullDataAndNegativeSizesChangeNothing) {
    auto plugin = Running();
    // Moves parameter 0 off its default of 0.5, so a fall back to defaults would not pass as
    // "unchanged".
    plugin->SetParameter(0, 0.25f);
    std::vector<float> before = Parameters(*plugin);
    // Real, readable memory, so the cases that pass it differ from a normal restore by their size.
    std::vector<unsigned char> buffer(1024, 0x5A);
    const struct {
        VstIntPtr size;
        void* data;
    } cases[] = {{260, nullptr}, {0, nullptr}, {-1, nullptr}, {-1, buffer.data()}, {-260, buffer.data()},
                 {static_cast<VstIntPtr>(INT32_MIN), buffer.data()}, {0, buffer.data()}};
    for (const auto& c : cases)
        for (VstInt32 preset : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << c.size << (c.data ? " with data" : " null"));
            plugin->Dispatch(effSetChunk, preset, c.size, c.data);
            EXPECT_EQ(Parameters(*plugin), before);
            ExpectStillProcesses(*plugin);
        }
    // effGetChunk with nowhere to put the pointer.
    EXPECT_EQ(plugin->Dispatch(effGetChunk, 0, 0, nullptr), 0);
}

// A restored value that is finite as saved can still leave float range once
// normalised (gain: (value - 0.1) / 0.9), and the host must not read back an
// infinity.
TEST(State, RestoredExtremesReadBackFinite) {
    constexpr std::size_t kGainInChunk = 3 * sizeof(float);  // after the tag and two sliders
    // Dividing 3.403e38 by 0.9 gives about 3.78e38, beyond float range. The negative end is
    // -max(), since min() is the smallest positive normal value.
    for (float extreme : {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()}) {
        auto plugin = Running();
        std::vector<unsigned char> chunk = plugin->GetChunk(false);
        ASSERT_EQ(chunk.size(), 260u);
        std::memcpy(chunk.data() + kGainInChunk, &extreme, sizeof extreme);
        plugin->SetChunk(chunk, false);
        for (VstInt32 i = 0; i < kParamCount; ++i)
            EXPECT_TRUE(std::isfinite(plugin->GetParameter(i))) << "parameter " << i << " after " << extreme;
        ExpectStillProcesses(*plugin);
    }
}

TEST(State, SaveAndRestoreWhileTheAudioThreadProcesses) {
    auto plugin = Running(48000.0f, 64);
    std::vector<unsigned char> chunk = plugin->GetChunk(false);
    std::atomic<bool> done{false};
    std::atomic<long> bad{0};
    std::thread audio([&] {
        std::vector<float> left(64), right(64);
        float* io[2] = {left.data(), right.data()};
        // Runs at least 300 blocks even if the restores finish first, and at most 200000 so that
        // the thread ends by itself.
        for (int block = 0; block < 200000 && (block < 300 || !done.load()); ++block) {
            // Input and output share buffers, so each block overwrites the signal and it has to be
            // written again.
            for (int i = 0; i < 64; ++i) left[i] = right[i] = (i % 16 < 8) ? 0.95f : -0.95f;
            plugin->ProcessReplacing(io, io, 64);
            if (FirstBadSample(left) != -1 || FirstBadSample(right) != -1) ++bad;
        }
    });
    Noise noise(3);
    for (int round = 0; round < 300; ++round) {
        // A fresh chunk is first restored as the other kind: round 0 saves with preset true and
        // restores with false, round 3 the reverse.
        if (round % 3 == 0) chunk = plugin->GetChunk(round % 2 == 0);
        // The byte is changed in a copy, so the next rounds start from the chunk as saved.
        std::vector<unsigned char> changed = chunk;
        if (round % 5 == 0) changed[static_cast<std::size_t>(noise.Next() % changed.size())] = static_cast<unsigned char>(noise.Next());
        plugin->SetChunk(changed, round % 2 == 1);
    }
    // Must come before the join, or the thread would run on to its block cap. Nothing between the
    // thread's start and the join may return early, because destroying a joinable std::thread
    // terminates the process.
    done = true;
    audio.join();
    EXPECT_EQ(bad.load(), 0);
    ExpectStillProcesses(*plugin);
}

}  // namespace
