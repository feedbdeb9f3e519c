// The runtime's section lifecycle and processing loops, driven through the
// record as a host drives them.
#include <gtest/gtest.h>

#include "support/test_effects.h"

namespace {

using namespace testing_support;

TEST(Lifecycle, SectionsRunInTheOrderOfHostEvents) {
    Instance<RecordingEffect> instance;
    ASSERT_TRUE(instance.plugin);
    EXPECT_EQ(instance.effect->wrapper, instance.wrapper);
    EXPECT_EQ(instance.effect->Order(), "");  // construction runs no section

    instance->Open();
    instance->SetSampleRate(48000.0f);
    instance->SetBlockSize(256);
    instance->Resume();
    instance->Suspend();
    instance->Resume();
    EXPECT_EQ(instance.effect->Order(), "RISIS");
    EXPECT_EQ(instance.effect->init_rate, 48000.0);
    EXPECT_EQ(instance.effect->init_block, 256.0);
    EXPECT_EQ(instance.effect->init_channels, 2.0);
    EXPECT_EQ(instance.effect->frame_rate, 30.0);
}

// A new rate is held back while the instance runs: the block processed after the change still sees
// 44100, and 96000 reaches the initialisation section only after Suspend and Resume.
TEST(Lifecycle, RateSetWhileRunningWaitsForTheNextResume) {
    Instance<RecordingEffect> instance;
    instance->Open();
    instance->SetSampleRate(44100.0f);
    instance->Resume();
    instance->SetSampleRate(96000.0f);
    StereoBuffers<float> buffers(4);
    instance->ProcessReplacing(buffers.in, buffers.out, 4);
    EXPECT_EQ(instance.effect->sample_rate_seen, 44100.0);
    instance->Suspend();
    instance->Resume();
    EXPECT_EQ(instance.effect->init_rate, 96000.0);
}

TEST(Lifecycle, InitialisationFiltersNonFiniteHostValues) {
    Instance<RecordingEffect> instance;
    instance->Open();
    // NaN must arrive in the initialisation section as 0. It compares unequal to 0, so a value let
    // through would fail the check below.
    instance->SetSampleRate(std::numeric_limits<float>::quiet_NaN());
    instance->Resume();
    EXPECT_EQ(instance.effect->init_rate, 0.0);
}

// The values go in before Open because Open is what runs the reset. Each starts nonzero or
// non-empty, so a cleared one can be told from one that was never set.
TEST(Lifecycle, ResetZeroesEffectVariablesButNotSlidersOrRestoreCount) {
    Instance<RecordingEffect> instance;
    RecordingEffect& e = *instance.effect;
    e.slider_values[3] = 4.0;
    e.latency_samples = 9.0;
    e.last_reported_latency = 9.0;
    e.color_a = 1.0;
    e.restore_count = 2;
    e.StringSlot(5) = "x";
    e.last_redraw_ticks = 77;
    instance->Open();
    EXPECT_EQ(e.slider_values[3].load(), 4.0);
    EXPECT_EQ(e.latency_samples.load(), 0.0);
    EXPECT_EQ(e.last_reported_latency, 0.0);
    EXPECT_EQ(e.color_a, 0.0);
    EXPECT_EQ(e.restore_count, 2u);
    EXPECT_TRUE(e.string_slots.empty());
    EXPECT_EQ(e.string_count, 0.0);
    EXPECT_EQ(e.last_redraw_ticks, 0u);
}

template <class Sample>
void CheckProcessing(bool inPlace) {
    Instance<RecordingEffect> instance;
    instance->Open();
    instance->Resume();
    StereoBuffers<Sample> b(8);
    for (int i = 0; i < 8; ++i) {
        b.left[i] = static_cast<Sample>(i);
        b.right[i] = static_cast<Sample>(10 + i);
    }
    // In place, out is the input array itself, so the inputs are gone after the call and the
    // checks work from the index instead: at i = 3, left 3 becomes 2 * 3 + 1 = 7 and right 13
    // becomes -13.
    Sample** out = inPlace ? b.in : b.out;
    if constexpr (std::is_same_v<Sample, float>)
        instance->ProcessReplacing(b.in, out, 8);
    else
        instance->ProcessDoubleReplacing(b.in, out, 8);
    EXPECT_EQ(instance.effect->blocks, 1);
    EXPECT_EQ(instance.effect->samples, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out[0][i], static_cast<Sample>(2 * i + 1)) << i;
        EXPECT_EQ(out[1][i], static_cast<Sample>(-(10 + i))) << i;
    }
}

TEST(Processing, FloatAndDoubleThroughSeparateAndSharedBuffers) {
    CheckProcessing<float>(false);
    CheckProcessing<float>(true);
    CheckProcessing<double>(false);
    CheckProcessing<double>(true);
}

TEST(Processing, NarrowingToFloatRoundsToNearest) {
    Instance<RecordingEffect> instance;
    instance->Open();
    instance->Resume();
    StereoBuffers<float> b(1);
    b.left[0] = 0.1f;  // the effect doubles and adds one, in double precision
    instance->ProcessReplacing(b.in, b.out, 1);
    // The comparison is exact, so a result even one float step away fails.
    EXPECT_EQ(b.outLeft[0], static_cast<float>(static_cast<double>(0.1f) * 2.0 + 1.0));
}

TEST(Processing, ZeroOrNegativeFramesRunOnlyTheBlockSection) {
    Instance<RecordingEffect> instance;
    instance->Open();
    instance->Resume();
    StereoBuffers<float> b(2);
    instance->ProcessReplacing(b.in, b.out, 0);
    instance->ProcessReplacing(b.in, b.out, -5);
    // Null buffer arrays are accepted when there are no frames, and the call still counts as a
    // block.
    instance->ProcessReplacing(nullptr, nullptr, 0);
    EXPECT_EQ(instance.effect->blocks, 3);
    EXPECT_EQ(instance.effect->samples, 0);
}

TEST(Processing, MissingBuffersAreNotTouched) {
    Instance<RecordingEffect> instance;
    instance->Open();
    instance->Resume();
    StereoBuffers<float> b(2);
    // One null channel stops the sample loop for both. The left output is valid, yet it stays at
    // 0, where a processed zero input would have given 1.
    float* halfOut[2] = {b.outLeft.data(), nullptr};
    instance->ProcessReplacing(b.in, halfOut, 2);
    instance->ProcessReplacing(nullptr, b.out, 2);
    EXPECT_EQ(instance.effect->samples, 0);
    EXPECT_EQ(b.outLeft[0], 0.0f);
}

TEST(Processing, OverwrittenStandardVariablesAreRefreshedAtTheNextSection) {
    Instance<RecordingEffect> instance;
    instance->Open();
    instance->SetSampleRate(48000.0f);
    instance->Resume();
    // With this set the effect leaves -1 in its own sample_rate. The variable is refilled when the
    // next section starts, not when the last one ends, so -1 is still there after the block.
    instance.effect->overwrite_rate = true;
    StereoBuffers<float> b(3);
    instance->ProcessReplacing(b.in, b.out, 3);
    EXPECT_EQ(instance.effect->sample_rate_seen, 48000.0);
    EXPECT_EQ(instance.effect->sample_rate.load(), -1.0);
    instance->SetParameter(0, 0.5f);  // no slider: no section runs
    EXPECT_EQ(instance.effect->sample_rate.load(), -1.0);
    // Host parameter 0 is slider 1. Once that slider exists, the same call runs the slider
    // section.
    instance.effect->DeclareSlider(1, nullptr, 0, 0, 1, 0.01, "", "", "Level");
    instance->SetParameter(0, 0.5f);
    EXPECT_EQ(instance.effect->slider_rate, 48000.0);
}

TEST(Lifecycle, ManyInstancesAreIndependentAndCloseCleanly) {
    std::vector<Instance<RecordingEffect>> instances(8);
    for (auto& i : instances) {
        i->Open();
        i->Resume();
        StereoBuffers<double> b(16);
        i->ProcessDoubleReplacing(b.in, b.out, 16);
    }
    // The checks wait until all eight have processed: a sample counter shared between them would
    // read 8 * 16 = 128 here.
    for (auto& i : instances) {
        EXPECT_EQ(i.effect->samples, 16);
        i->Suspend();
        i->Close();
        EXPECT_TRUE(i->Closed());
    }
}

}  // namespace
