// The runtime's block form of the sample section against its frame loop,
// through the record: the same preamp with and without the block form, fed
// the same host buffers and parameter changes, gives the same bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "effect/zandrel_effect.h"
#include "support/test_effects.h"

namespace {

using namespace testing_support;

// The preamp with only the frame loop.
class FrameLoopPreamp : public TZandrelEffect {
public:
    // Returning false declines the run, so the runtime handles the same samples frame by frame.
    // The rest is inherited, so a difference in output points to the block form.
    bool ProcessSampleRun(double*, double*, std::int32_t) override { return false; }
};

// Returns void because ASSERT_TRUE leaves the enclosing function on failure, here before a null
// plugin is used.
template <class Effect>
void Start(Instance<Effect>& instance) {
    ASSERT_TRUE(instance.plugin);
    instance->Open();
    instance->SetSampleRate(44100.0f);
    instance->SetBlockSize(512);
    instance->Resume();
}

// A decaying sine with freq in radians per frame: 0.031 at 44100 Hz is about 218 Hz. frames must
// exceed 900, as the NaN and the infinity are written at fixed positions.
template <class Sample>
std::vector<Sample> Signal(int frames, double freq, double amp) {
    std::vector<Sample> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<Sample>(amp * std::sin(i * freq) * std::exp(-i * 0.0002));
    v[300] = std::numeric_limits<Sample>::quiet_NaN();
    v[900] = std::numeric_limits<Sample>::infinity();
    return v;
}

// Leaves the result in left and right either way, so the caller compares the same vectors; both
// must have equal length. In place, the plugin reads and writes the same memory.
template <class Sample, class Effect>
void ProcessThrough(Instance<Effect>& instance, std::vector<Sample>& left, std::vector<Sample>& right, bool inPlace) {
    const auto n = static_cast<VstInt32>(left.size());
    std::vector<Sample> outLeft(left.size()), outRight(left.size());
    Sample* in[2] = {left.data(), right.data()};
    Sample* out[2] = {outLeft.data(), outRight.data()};
    Sample** target = inPlace ? in : out;
    // The branch for the other sample type is discarded at compile time, as its pointers would not
    // convert.
    if constexpr (sizeof(Sample) == sizeof(float))
        instance->ProcessReplacing(in, target, n);
    else
        instance->ProcessDoubleReplacing(in, target, n);
    if (!inPlace) {
        left = outLeft;
        right = outRight;
    }
}

// Parameter changes between blocks of odd sizes, in place and out of place.
template <class Sample>
void Compare() {
    Instance<TZandrelEffect> block;
    Instance<FrameLoopPreamp> frames;
    Start(block);
    Start(frames);
    const int total = 6000;
    std::vector<Sample> left = Signal<Sample>(total, 0.031, 0.9), right = Signal<Sample>(total, 0.017, 1.4);
    // index, normalized value: oversampling, stages, stereo, gain, output.
    const std::pair<int, float> changes[] = {{9, 0.0f}, {4, 0.0f}, {3, 1.0f}, {9, 0.34f}, {4, 1.0f},
                                            {2, 0.2f}, {9, 0.67f}, {8, 1.0f}, {4, 0.0f}, {9, 1.0f}};
    const int sizes[] = {1, 512, 33, 7, 300, 64, 1000, 2, 129, 777};
    int at = 0, step = 0;
    while (at < total) {
        // The last block is cut to what remains: two passes over the sizes cover 5650 frames, then
        // come 1 and 349. The 1000-frame block goes past the 512 announced in Start.
        int n = std::min(sizes[step % 10], total - at);
        const auto change = changes[step % 10];
        block->SetParameter(change.first, change.second);
        frames->SetParameter(change.first, change.second);
        std::vector<Sample> bl(left.begin() + at, left.begin() + at + n), br(right.begin() + at, right.begin() + at + n);
        std::vector<Sample> fl = bl, fr = br;
        ProcessThrough(block, bl, br, step % 2 == 0);
        ProcessThrough(frames, fl, fr, step % 2 == 0);
        // Bytes are compared because under == a NaN never equals itself and 0 equals -0.
        ASSERT_EQ(std::memcmp(bl.data(), fl.data(), n * sizeof(Sample)), 0) << "block " << step;
        ASSERT_EQ(std::memcmp(br.data(), fr.data(), n * sizeof(Sample)), 0) << "block " << step;
        // Narrowing to float can hide small differences in the output, so the first two sample
        // variables are compared as doubles too.
        ASSERT_EQ(std::memcmp(block.effect->sample_vars.data(), frames.effect->sample_vars.data(),
                              2 * sizeof(double)),
                  0)
            << "block " << step;
        at += n;
        ++step;
    }
}

TEST(PreampBlockForm, DoubleBuffersMatchTheFrameLoop) {
    Compare<double>();
}

TEST(PreampBlockForm, FloatBuffersMatchTheFrameLoop) {
    Compare<float>();
}

}  // namespace
