// The host's process context reaches the effect as a VST host's time record
// does: the plug-in's own component, made and driven as a host drives it,
// with the effect's view of the transport read after each block.
#include <gtest/gtest.h>

#include "runtime/zandrel.h"
#include "tests/vst3/linked_component.h"

namespace {

using Context = vst3::ProcessContext;

struct Seen {
    double tempo, numerator, denominator, transport, quarters;
};

class ProcessTime : public LinkedComponent {
protected:
    // One block of silence with the context given (or none).
    Seen Block(const Context* context) {
        RunBlock(0.0f, nullptr, const_cast<Context*>(context));
        const TZandrel& runtime = *component->preamp().runtime();
        return {runtime.tempo, runtime.time_sig_numerator, runtime.time_sig_denominator, runtime.transport_state,
                runtime.quarter_position};
    }
};

TEST_F(ProcessTime, TheContextsTempoSignatureTransportAndPositionReachTheEffect) {
    Context context{};
    context.sampleRate = 48000.0;
    context.tempo = 132.5;
    context.timeSigNumerator = 7;
    context.timeSigDenominator = 8;
    context.projectTimeMusic = 17.25;
    struct Case {
        vst3::uint32 state;
        Seen expected;
    };
    const Case cases[] = {
        {Context::kPlaying | Context::kTempoValid | Context::kTimeSigValid | Context::kProjectTimeMusicValid,
         {132.5, 7, 8, 1, 17.25}},
        {Context::kPlaying | Context::kRecording | Context::kTempoValid | Context::kTimeSigValid, {132.5, 7, 8, 5, 0}},
        // Fields the host does not flag read as a record without them does.
        {Context::kRecording, {0, 0, 0, 4, 0}},
    };
    for (const Case& c : cases) {
        context.state = c.state;
        const Seen seen = Block(&context);
        EXPECT_EQ(seen.tempo, c.expected.tempo) << c.state;
        EXPECT_EQ(seen.numerator, c.expected.numerator) << c.state;
        EXPECT_EQ(seen.denominator, c.expected.denominator) << c.state;
        EXPECT_EQ(seen.transport, c.expected.transport) << c.state;
        EXPECT_EQ(seen.quarters, c.expected.quarters) << c.state;
    }
    // Without a context the effect keeps the tempo it had, stopped.
    context.state = Context::kPlaying | Context::kTempoValid | Context::kTimeSigValid;
    Block(&context);
    const Seen none = Block(nullptr);
    EXPECT_EQ(none.tempo, 132.5);
    EXPECT_EQ(none.numerator, 7);
    EXPECT_EQ(none.transport, 0);
    // Off the audio thread there is no record.
    EXPECT_EQ(static_cast<PreampEvents*>(component)->timeInfo(), nullptr);
}

}  // namespace
