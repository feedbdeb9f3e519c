// What a format's wrapper does with the library: every factory preset
// through the preamp's load_preset, and the same bytes through the record's
// state restore and program name, as a host-facing wrapper would send them.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>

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

std::shared_ptr<const cabinet::UserImpulse> Impulse(float second, const char* name) {
    auto ir = std::make_shared<cabinet::UserImpulse>();
    ir->name = name;
    ir->sample_rate = 48000;
    ir->left = {1.0f, second, 0.1f};
    return ir;
}

constexpr VstInt32 kCabinetParam = 15;  // 0 Off .. 1 User

#ifndef _WIN32  // the user folder here follows XDG_DATA_HOME
// The bar's A and B keep the cabinet with the settings; a user preset saved
// from the bar carries it, and choosing it again brings it back.
TEST(LoadPreset, TheBarsSlotsAndSavedPresetsKeepTheCabinet) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("brumhold-cabinet-bar-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    Instance<TZandrelEffect> instance;
    ASSERT_TRUE(instance.plugin);
    instance->Open();
    instance->SetSampleRate(48000.0f);
    instance->Resume();
    TZandrelEffect& effect = *instance.effect;
    const auto first = Impulse(0.5f, "first.wav"), second = Impulse(-0.5f, "second.wav");

    effect.set_user_impulse(first);
    instance->SetParameter(kCabinetParam, 1.0f);
    effect.switch_slot(1);  // B starts from A's settings
    effect.set_user_impulse(second);
    instance->SetParameter(kCabinetParam, 0.2f);
    effect.switch_slot(0);
    EXPECT_EQ(effect.cabinet_stage.UserImpulseInUse(), first);
    EXPECT_EQ(instance->GetParameter(kCabinetParam), 1.0f);
    effect.switch_slot(1);
    EXPECT_EQ(effect.cabinet_stage.UserImpulseInUse(), second);
    EXPECT_EQ(instance->GetParameter(kCabinetParam), 0.2f);

    effect.begin_naming();
    effect.preset_bar_state.typed = "Cab Saved";
    effect.finish_naming();
    presets::Program saved;
    std::string error;
    ASSERT_TRUE(presets::ReadProgramFile(data / "brumhold" / "presets" / "Cab Saved.fxp", saved, error)) << error;
    EXPECT_EQ(saved.cabinet, cabinet::EncodeCabinetRecord({second}));

    effect.set_user_impulse(first);
    instance->SetParameter(kCabinetParam, 0.0f);
    effect.refresh_preset_items();
    int item = -1;
    for (std::size_t i = 0; i < effect.preset_bar_state.items.size(); ++i)
        if (effect.preset_bar_state.items[i].name == "Cab Saved") item = static_cast<int>(i);
    ASSERT_TRUE(effect.choose_preset(item));
    EXPECT_EQ(effect.cabinet_record(), cabinet::EncodeCabinetRecord({second}));
    EXPECT_EQ(instance->GetParameter(kCabinetParam), 0.2f);
    // A factory preset carries no cabinet: the cabinet stays.
    ASSERT_TRUE(effect.choose_preset(0));
    EXPECT_EQ(instance->GetParameter(kCabinetParam), 0.2f);
    EXPECT_NE(effect.cabinet_stage.UserImpulseInUse(), nullptr);
    ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(data);
}
#endif

}  // namespace
