// The plug-in's own VST 3 component, linked into a test and driven as a host
// drives it: made, set up for 48 kHz blocks of 32-bit samples, activated,
// and given blocks of a constant input.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "plugin/vst3/component.h"

class LinkedComponent : public testing::Test {
protected:
    static constexpr int kFrames = 256;

    void SetUp() override {
        component = new Component();
        ASSERT_EQ(component->initialize(nullptr), vst3::kResultOk);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kFrames, 48000.0};
        ASSERT_EQ(component->setupProcessing(setup), vst3::kResultOk);
        ASSERT_EQ(component->setActive(1), vst3::kResultOk);
    }
    void TearDown() override {
        component->terminate();
        component->release();
    }
    // One block of `level` on both inputs, with the host's parameter points
    // and process context given (either may be none).
    void RunBlock(float level, vst3::IParameterChanges* changes, vst3::ProcessContext* context) {
        std::vector<float> in(kFrames, level), left(kFrames), right(kFrames);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        vst3::AudioBusBuffers inBus{}, outBus{};
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        outBus.channelBuffers32 = outputs;
        vst3::ProcessData data{};
        data.symbolicSampleSize = vst3::kSample32;
        data.numSamples = kFrames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = changes;
        data.processContext = context;
        EXPECT_EQ(component->process(data), vst3::kResultOk);
    }

    Component* component = nullptr;
};
