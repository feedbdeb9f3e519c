// Rates, block sizes and buffer arrangements hosts use, and inputs no guitar
// makes: the output stays finite and within the clip level, and recovers.
#include <limits>

#include "validation_support.h"

namespace {

using namespace validation;

// The channels differ in frequency and phase: left starts at 0, right at the full amplitude and
// turns 1.3 times as fast. The step is in radians per sample, so the pitch follows the sample
// rate: 0.031 is about 237 Hz at 48 kHz but 39 Hz at 8 kHz.
template <class Sample>
Stereo<Sample> Sine(std::size_t frames, double amplitude, double step = 0.031) {
    Stereo<Sample> signal(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        signal.left[i] = static_cast<Sample>(amplitude * std::sin(step * static_cast<double>(i)));
        signal.right[i] = static_cast<Sample>(amplitude * std::cos(step * 1.3 * static_cast<double>(i)));
    }
    return signal;
}

// The checks are non-fatal, so the caller runs on after a failure and has to test for one itself
// if it wants to stop.
template <class Sample>
void ExpectBounded(const Stereo<Sample>& output) {
    EXPECT_EQ(FirstBadSample(output.left), -1);
    EXPECT_EQ(FirstBadSample(output.right), -1);
}

TEST(Processing, EveryRateFromEightTo384Kilohertz) {
    for (float rate : {8000.0f, 11025.0f, 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f,
                       352800.0f, 384000.0f}) {
        SCOPED_TRACE(rate);
        auto plugin = Running(rate, 512);
        ASSERT_NE(plugin, nullptr);
        Stereo<float> output = RunBlocks(*plugin, Sine<float>(4096, 0.8), 512);
        ExpectBounded(output);
        // Only the second half is measured, so a burst at the start followed by silence does not
        // pass.
        EXPECT_GT(Peak(output.left, 2048), 1e-3);
    }
}

// The same signal in any block partition gives the same sound as one big
// block, including sizes beyond the declared maximum and the empty block.
template <class Sample>
void ExpectBlockSizesAgree() {
    // Not a multiple of 64: 46 full blocks and 56 frames over, so the reference also covers a
    // short last block. The 4096 case below is longer than the whole signal.
    const std::size_t frames = 3000;
    Stereo<Sample> input = Sine<Sample>(frames, 0.7);
    auto reference = Running(48000.0f, 64);
    Stereo<Sample> expected = RunBlocks(*reference, input, 64);
    ExpectBounded(expected);
    for (VstInt32 block : {1, 3, 17, 63, 65, 511, 1023, 4096}) {
        SCOPED_TRACE(block);
        auto plugin = Running(48000.0f, 64);  // declared maximum 64
        // These point at the shared input as both source and destination. A write during the empty
        // call would alter the signal for this and the later sizes and show up as a mismatch.
        Sample* none[2] = {input.left.data(), input.right.data()};
        Process(*plugin, none, none, 0);  // an empty block first changes nothing
        Stereo<Sample> output = RunBlocks(*plugin, input, block);
        for (std::size_t i = 0; i < frames; ++i) {
            // ASSERT leaves the function at the first differing frame, so one mismatch does not
            // print thousands.
            ASSERT_NEAR(output.left[i], expected.left[i], 1e-5) << i;
            ASSERT_NEAR(output.right[i], expected.right[i], 1e-5) << i;
        }
    }
}

TEST(Processing, BlockSizesAgreeInSinglePrecision) { ExpectBlockSizesAgree<float>(); }
TEST(Processing, BlockSizesAgreeInDoublePrecision) { ExpectBlockSizesAgree<double>(); }

TEST(Processing, InPlaceBuffersGiveTheSameSoundAsSeparateOnes) {
    const std::size_t frames = 1500;
    Stereo<float> input = Sine<float>(frames, 0.6);
    auto separate = Running();
    Stereo<float> expected = RunBlocks(*separate, input, 100);
    auto inPlace = Running();
    // Works on a copy, because each block overwrites its own input. The block size matches the
    // reference run and must divide the frame count: 1500 is 15 blocks of 100, and a remainder
    // would run past the end of the vectors.
    Stereo<float> io = input;
    for (std::size_t done = 0; done < frames; done += 100) {
        float* channels[2] = {io.left.data() + done, io.right.data() + done};
        inPlace->ProcessReplacing(channels, channels, 100);
    }
    for (std::size_t i = 0; i < frames; ++i) {
        ASSERT_FLOAT_EQ(io.left[i], expected.left[i]) << i;
        ASSERT_FLOAT_EQ(io.right[i], expected.right[i]) << i;
    }
    // Both channels on one buffer, as some hosts do for mono tracks.
    auto shared = Running();
    // Both outputs land in the same memory, so what remains depends on which channel is written
    // last. Hence only the bounds are checked, not the values.
    std::vector<float> mono(input.left);
    float* same[2] = {mono.data(), mono.data()};
    shared->ProcessReplacing(same, same, static_cast<VstInt32>(frames));
    EXPECT_EQ(FirstBadSample(mono), -1);
}

// Each hostile input, then a run of silence: the output never leaves the clip
// range and goes quiet again within a quarter of a second, at every
// oversampling setting and stage count, stereo on and off, output at its
// loudest.
template <class Sample>
std::vector<std::pair<const char*, Stereo<Sample>>> HostileInputs() {
    constexpr Sample inf = std::numeric_limits<Sample>::infinity();
    constexpr Sample nan = std::numeric_limits<Sample>::quiet_NaN();
    constexpr Sample subnormal = std::numeric_limits<Sample>::denorm_min();
    constexpr Sample huge = std::numeric_limits<Sample>::max();
    const std::size_t frames = 1024;
    std::vector<std::pair<const char*, Stereo<Sample>>> inputs;
    // Calls the generator for left, then right, within each frame. The order matters for a
    // generator with state: the noise draws alternate between the channels.
    auto add = [&](const char* name, auto generator) {
        Stereo<Sample> signal(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            signal.left[i] = generator(i, 0);
            signal.right[i] = generator(i, 1);
        }
        inputs.emplace_back(name, std::move(signal));
    };
    add("nan", [&](std::size_t i, int) { return i % 7 == 0 ? nan : Sample(0.5); });
    add("all nan", [&](std::size_t, int) { return nan; });
    // The channel number shifts the pattern by one frame: at frame 0 left is +inf and right -inf,
    // at frame 2 the reverse. Adding the two channels there gives NaN, even though neither input
    // holds one.
    add("infinities", [&](std::size_t i, int c) { return (i + c) % 3 == 0 ? inf : -inf; });
    add("subnormal", [&](std::size_t i, int) { return i % 2 ? subnormal : -subnormal; });
    // Finite, so a check for infinities lets it through, yet doubling or squaring it overflows.
    add("huge", [&](std::size_t i, int) { return i % 2 ? huge : -huge; });
    add("dc", [&](std::size_t, int) { return Sample(1); });
    Noise noise(42);
    add("noise", [&](std::size_t, int) { return static_cast<Sample>(noise.Unit()); });
    add("mixed", [&](std::size_t i, int) {
        const Sample pick[] = {nan, inf, -inf, huge, subnormal, Sample(1), Sample(-1), Sample(0)};
        return pick[i % 8];
    });
    return inputs;
}

// Runs 4 x 6 x 2 = 48 settings, each on one fresh instance that takes all eight inputs in turn.
// State left behind by one input therefore carries into the next, with a quarter second of silence
// between them.
template <class Sample>
void ExpectHostileInputsContained() {
    auto inputs = HostileInputs<Sample>();
    const float rate = 48000.0f;
    const std::size_t silenceFrames = static_cast<std::size_t>(rate / 4);
    Stereo<Sample> silence(silenceFrames);
    for (float oversample : {0.0f, 1.0f / 3, 2.0f / 3, 1.0f})
        for (float stages : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f})  // 5..10 stages
            for (float stereo : {0.0f, 1.0f}) {
                auto plugin = Running(rate, 256);
                plugin->SetParameter(kOversampleParam, oversample);
                plugin->SetParameter(kStagesParam, stages);
                plugin->SetParameter(kStereoParam, stereo);
                plugin->SetParameter(kOutputParam, 1.0f);
                for (const auto& [name, input] : inputs) {
                    SCOPED_TRACE(::testing::Message() << name << " oversample " << oversample << " stages " << stages
                                                      << " stereo " << stereo);
                    Stereo<Sample> output = RunBlocks(*plugin, input, 256);
                    ExpectBounded(output);
                    // These 12000 frames need only be bounded at first; the quiet limit applies
                    // from frame 9600, the last 2400.
                    Stereo<Sample> after = RunBlocks(*plugin, silence, 256);
                    ExpectBounded(after);
                    // The last 50 ms of silence are silent again.
                    EXPECT_LT(Peak(after.left, silenceFrames - silenceFrames / 5), 1e-3);
                    EXPECT_LT(Peak(after.right, silenceFrames - silenceFrames / 5), 1e-3);
                    // Stops at the first failure, since later inputs would run on the same
                    // instance and could repeat it under misleading names.
                    if (::testing::Test::HasFailure()) return;
                }
            }
}

TEST(Processing, HostileInputsStayContainedAndDoNotLatchInSinglePrecision) {
    ExpectHostileInputsContained<float>();
}
TEST(Processing, HostileInputsStayContainedAndDoNotLatchInDoublePrecision) {
    ExpectHostileInputsContained<double>();
}

}  // namespace
