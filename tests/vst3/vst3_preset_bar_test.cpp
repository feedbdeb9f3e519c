// The editor's preset bar after a program the host chose from the audio
// thread's queue: the plug-in's own component, driven as a host drives it,
// with the bar's changed mark read directly.
#include <gtest/gtest.h>

#include <vector>

#include "effect/zandrel_effect.h"
#include "host/vst3/host_objects.h"
#include "plugin/vst3/component.h"
#include "presets/preset_library.h"

namespace {

constexpr vst3::ParamID kProgram = 1001, kGain = 2;

class PresetBar : public testing::Test {
protected:
    void SetUp() override {
        component = new Component();
        ASSERT_EQ(component->initialize(nullptr), vst3::kResultOk);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, 128, 48000.0};
        ASSERT_EQ(component->setupProcessing(setup), vst3::kResultOk);
        ASSERT_EQ(component->setActive(1), vst3::kResultOk);
        effect = component->preamp().effect;
        effect->take_reference();  // as the editor's first drawing does
    }
    void TearDown() override {
        component->terminate();
        component->release();
    }
    // One block with one point at its start.
    void Block(vst3::ParamID id, double value) {
        host3::ParamChanges queue;
        queue.Add(id, 0, value);
        std::vector<float> in(128, 0.1f), left(128), right(128);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        vst3::AudioBusBuffers inBus{}, outBus{};
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        outBus.channelBuffers32 = outputs;
        vst3::ProcessData data{};
        data.symbolicSampleSize = vst3::kSample32;
        data.numSamples = 128;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &queue;
        ASSERT_EQ(component->process(data), vst3::kResultOk);
    }
    vst3::ParamValue Normalized(vst3::ParamID id) { return static_cast<vst3::IEditController*>(component)->getParamNormalized(id); }

    Component* component = nullptr;
    TZandrelEffect* effect = nullptr;
};

// The mark is against the chosen program, also when the host moved a
// parameter before its next call on its own thread: it goes when the
// parameter is back at the program's value.
TEST_F(PresetBar, AProgramFromTheQueueIsWhatTheChangedMarkIsAgainst) {
    const std::vector<presets::Program>& factory = presets::Factory();
    const std::size_t chosen = 11;
    Block(kProgram, static_cast<double>(chosen) / static_cast<double>(factory.size() - 1));
    const vst3::ParamValue gain = Normalized(kGain);
    Block(kGain, gain / 2);
    component->settlePrograms();
    EXPECT_EQ(effect->program_name, factory[chosen].name);
    EXPECT_TRUE(effect->settings_changed());
    Block(kGain, gain);
    EXPECT_FALSE(effect->settings_changed());
}

}  // namespace
