// What the runtime does at the start of every processing call before effect
// code runs: display refresh requests, latency reports and host time.
#include <gtest/gtest.h>

#include "support/test_effects.h"

namespace {

using namespace testing_support;

struct BlockPrelude : ::testing::Test {
    explicit BlockPrelude(host::HostScript script = {}) : instance(std::move(script)) {}
    void SetUp() override {
        instance->Open();
        instance->Resume();
    }
    void Block() { instance->ProcessReplacing(buffers.in, buffers.out, 1); }
    RecordingEffect& effect() { return *instance.effect; }

    Instance<RecordingEffect> instance;
    StereoBuffers<float> buffers{1};
};

TEST_F(BlockPrelude, DisplayRequestIsActedOnAtMostEveryQuarterSecond) {
    effect().display_request = 0.000001;  // zero by the tolerance rule
    Block();
    EXPECT_EQ(instance->Count(audioMasterUpdateDisplay), 0);
    EXPECT_EQ(effect().display_request.load(), 0.000001);
    EXPECT_GT(effect().last_display_check, 0.0);

    effect().display_request = 1.0;
    Block();  // checked a moment ago: not yet
    EXPECT_EQ(instance->Count(audioMasterUpdateDisplay), 0);
    EXPECT_EQ(effect().display_request.load(), 1.0);

    effect().last_display_check -= 0.3;  // as if a third of a second had passed
    Block();
    EXPECT_EQ(instance->Count(audioMasterUpdateDisplay), 1);
    EXPECT_EQ(effect().display_request.load(), 0.0);
}

TEST_F(BlockPrelude, LatencyIsReportedOnChangeAsABiasedInteger) {
    AEffect* record = instance->Effect();
    record->initialDelay = 123;
    Block();  // latency 0 after reset equals the last reported 0: nothing set
    EXPECT_EQ(record->initialDelay, 123);

    const struct {
        double latency;
        VstInt32 reported;
    } steps[] = {{64.3, 64}, {64.300005, 64}, {-0.99995, -1}, {5.0, 5}, {0.0, 0}};
    for (const auto& step : steps) {
        record->initialDelay = 123;
        effect().latency_samples = step.latency;
        Block();
        bool changed = step.latency != 64.300005;
        EXPECT_EQ(record->initialDelay, changed ? step.reported : 123) << step.latency;
    }
    EXPECT_EQ(instance->Count(audioMasterIOChanged), 0);  // the prelude itself announces nothing
}

TEST_F(BlockPrelude, WithoutAHostRecordTransportIsStoppedAndTheTempoKept) {
    Block();
    EXPECT_EQ(effect().transport_state.load(), 0.0);
    EXPECT_EQ(effect().quarter_position.load(), 0.0);
    EXPECT_EQ(effect().tempo.load(), 0.0);

    instance->Script().timeInfo = TimeRecord(133.0, 3, 4, kVstTransportPlaying, 12.25);
    Block();
    EXPECT_EQ(effect().tempo.load(), 133.0);
    instance->Script().timeInfo.reset();
    Block();
    EXPECT_EQ(effect().tempo.load(), 133.0);
    EXPECT_EQ(effect().time_sig_numerator.load(), 3.0);
    EXPECT_EQ(effect().transport_state.load(), 0.0);
}

TEST_F(BlockPrelude, TransportStateAndPositionComeFromTheHostEveryBlock) {
    const struct {
        int flags;
        double state;
    } cases[] = {{kVstTransportPlaying | kVstTransportRecording, 5.0},
                 {kVstTransportRecording, 4.0},
                 {kVstTransportPlaying | kVstTransportChanged, 1.0},
                 {0, 0.0}};
    for (const auto& c : cases) {
        instance->Script().timeInfo = TimeRecord(90.0, 7, 8, c.flags, 48.5);
        Block();
        EXPECT_EQ(effect().transport_state.load(), c.state) << c.flags;
        EXPECT_EQ(effect().quarter_position.load(), 48.5);
        EXPECT_EQ(effect().time_sig_denominator.load(), 8.0);
    }
    instance->ClearRequests();
    Block();
    int timeRequests = instance->Count(audioMasterGetTime);
    EXPECT_EQ(timeRequests, 4);
}

}  // namespace
