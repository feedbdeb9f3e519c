// Settings beyond the declared ranges reach the preamp from automation and
// from restored state. They are deliberately honoured (12 stages run 12, see
// the preamp and coefficient unit tests), but the work per sample must stay
// bounded: a restored stage count of 1e35 ran the runtime's loop cap of a
// million stages per sample, times eight with oversampling, and stalled the
// audio thread for seconds per block.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "effect/zandrel_effect.h"
#include "support/test_effects.h"

namespace {

using namespace testing_support;

constexpr VstInt32 kStagesParam = 3;
constexpr double kMostStagesPerSample = 16;
constexpr std::size_t kStagesInChunk = 4 * sizeof(float);  // after the tag and three sliders

double StagesInUse(Instance<TZandrelEffect>& instance) {
    float left[1] = {0.1f}, right[1] = {0.1f};
    float* io[2] = {left, right};
    instance->ProcessReplacing(io, io, 1);  // adopts the newest coefficients
    return instance.effect->ActiveCoefficients().stage_count;
}

TEST(ExtremeSettings, StageCountIsBoundedWhateverTheSetting) {
    // Automation beyond 0..1, and a restored chunk with a huge stage count.
    for (float normalized : {2.0f, 1e6f, std::numeric_limits<float>::max()}) {
        Instance<TZandrelEffect> instance;
        instance->Open();
        instance->SetSampleRate(48000.0f);
        instance->Resume();
        instance->SetParameter(kStagesParam, normalized);
        EXPECT_LE(StagesInUse(instance), kMostStagesPerSample) << normalized;
    }
    Instance<TZandrelEffect> instance;
    instance->Open();
    instance->SetSampleRate(48000.0f);
    instance->Resume();
    std::vector<unsigned char> chunk = instance->GetChunk(false);
    ASSERT_GT(chunk.size(), kStagesInChunk + sizeof(float));
    const float huge = 1.66e35f;
    std::memcpy(chunk.data() + kStagesInChunk, &huge, sizeof huge);
    instance->SetChunk(chunk, false);
    EXPECT_LE(StagesInUse(instance), kMostStagesPerSample);
}

}  // namespace
