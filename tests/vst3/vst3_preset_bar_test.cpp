// The editor's preset bar after a program the host chose from the audio
// thread's queue: the plug-in's own component, driven as a host drives it,
// with the bar's changed mark read directly.
#include <gtest/gtest.h>

#include <vector>

#include "effect/zandrel_effect.h"
#include "host/vst3/host_objects.h"
#include "presets/preset_library.h"
#include "tests/vst3/linked_component.h"

namespace {

constexpr vst3::ParamID kProgram = 1001, kGain = 2;

class PresetBar : public LinkedComponent {
protected:
    void SetUp() override {
        LinkedComponent::SetUp();
        if (HasFatalFailure()) return;
        effect = component->preamp().effect();
        effect->take_reference();  // as the editor's first drawing does
    }
    // One block with one point at its start.
    void Block(vst3::ParamID id, double value) {
        host3::ParamChanges queue;
        queue.Add(id, 0, value);
        RunBlock(0.1f, &queue, nullptr);
    }
    vst3::ParamValue Normalized(vst3::ParamID id) { return static_cast<vst3::IEditController*>(component)->getParamNormalized(id); }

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
