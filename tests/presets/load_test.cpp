// What a format's wrapper does with the library: every factory preset
// through the preamp's load_preset, and the same bytes through the record's
// state restore and program name, as a host-facing wrapper would send them.
#include <gtest/gtest.h>

#include "effect/zandrel_effect.h"
#include "presets/preset_library.h"
#include "support/test_effects.h"

namespace {

using testing_support::Instance;

std::vector<unsigned char> Bytes(const presets::State& s) { return {s.begin(), s.end()}; }

TEST(LoadPreset, EveryFactoryPresetRestoresItsStateAndNamesTheProgram) {
    Instance<TZandrelEffect> instance;
    ASSERT_TRUE(instance.plugin);
    instance->Open();
    instance->SetSampleRate(48000.0f);
    instance->Resume();
    for (const presets::Program& p : presets::Factory()) {
        SCOPED_TRACE(p.name);
        instance->ClearRequests();
        instance.effect->load_preset(p);
        EXPECT_EQ(instance->GetChunk(false), Bytes(p.state));
        EXPECT_EQ(instance->Text(effGetProgramName, 0, '\0'), p.name);
        EXPECT_FALSE(instance.effect->settings_changed());
        EXPECT_EQ(instance->Count(audioMasterAutomate), 0) << "the format tells its host itself";
        // The parameter values a format may want instead of the state.
        for (VstInt32 i = 0; i < 11; ++i) {
            const Control& c = kControls[static_cast<std::size_t>(i)];
            EXPECT_FLOAT_EQ(instance->GetParameter(i),
                            static_cast<float>((presets::StateSlot(p.state, c.slider) - c.minimum) /
                                               (c.maximum - c.minimum)))
                << c.name;
        }
    }
    // The same through the record, as bytes and a name.
    const presets::Program lead = presets::FindByName("Lead").value();
    std::vector<unsigned char> chunk = Bytes(lead.state);
    instance->SetChunk(chunk, false);
    std::string name = lead.name;
    instance->Dispatch(effSetProgramName, 0, 0, name.data());
    EXPECT_EQ(instance->GetChunk(false), chunk);
    EXPECT_EQ(instance->Text(effGetProgramName, 0, '\0'), "Lead");

    // A state that is not the preamp's changes nothing.
    presets::Program foreign = lead;
    foreign.name = "Foreign";
    foreign.state[3] = 0;
    instance.effect->load_preset(presets::Factory().front());
    instance.effect->load_preset(foreign);
    EXPECT_EQ(instance->GetChunk(false), Bytes(presets::Factory().front().state));
    EXPECT_EQ(instance->Text(effGetProgramName, 0, '\0'), presets::Factory().front().name);
}

}  // namespace
