// A preset that carries its cabinet through the render tool: rendered with
// its user IR, saved back with it by --save-preset (the module's chunk holds
// it), and refused with the reason when its cabinet is damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "effect/cabinet/cabinet_record.h"
#include "presets/preset_codec.h"
#include "render_support.h"

namespace render_test {
namespace {

TEST(CabinetPresets, APresetsCabinetIsRenderedSavedBackAndRefusedWhenDamaged) {
    TempDir dir;
    auto ir = std::make_shared<cabinet::UserImpulse>();
    ir->name = "room.wav";
    ir->sample_rate = 44100;
    for (int i = 0; i < 2000; ++i) {
        ir->left.push_back(i == 0 ? 1.0f : 0.2f * static_cast<float>(std::exp(-i / 300.0) * std::sin(i * 0.7)));
        ir->right.push_back(i == 5 ? 0.9f : -0.2f * static_cast<float>(std::exp(-i / 200.0) * std::sin(i * 0.3)));
    }
    presets::Program lead;
    std::string problem;
    ASSERT_EQ(presets::DecodeProgram(ReadBytes(fs::path(FACTORY_PRESETS) / "lead.fxp"), lead, problem),
              presets::DecodeResult::kOk);
    presets::SetStateSlot(lead.state, 26, 5);  // Cabinet: User
    presets::Program carrying = lead, bare = lead;
    carrying.cabinet = cabinet::EncodeCabinetRecord({ir});
    presets::Program damaged = carrying;
    damaged.cabinet[damaged.cabinet.size() / 2] ^= 0x08;
    WriteBytes(dir / "carrying.fxp", presets::EncodeProgram(carrying));
    WriteBytes(dir / "bare.fxp", presets::EncodeProgram(bare));
    WriteBytes(dir / "damaged.fxp", presets::EncodeProgram(damaged));
    WriteAudio(dir / "take.wav", Tone(48000, 2, 0.2, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    auto render = [&](const char* preset, const char* out) {
        const RunResult run = RunTool({"-q", "--tail", "0", "--preset", (dir / preset).string(), "-o",
                                       (dir / out).string(), (dir / "take.wav").string()});
        EXPECT_EQ(run.status, 0) << run.err;
        return ReadAudio(dir / out).samples;
    };
    // Without its cabinet the preset's User choice plays the dry signal.
    EXPECT_NE(render("carrying.fxp", "carrying.wav"), render("bare.fxp", "bare.wav"));

    auto saved = [&](std::vector<std::string> args) {
        const fs::path file = dir / "saved.fxp";
        args.insert(args.end(), {"--force", "--save-preset", file.string()});
        const RunResult run = RunTool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        presets::Program program;
        std::string why;
        EXPECT_EQ(presets::DecodeProgram(ReadBytes(file), program, why), presets::DecodeResult::kOk) << why;
        return program;
    };
    const presets::Program back = saved({"--preset", (dir / "carrying.fxp").string()});
    EXPECT_EQ(back.cabinet, carrying.cabinet);
    EXPECT_EQ(back.state, carrying.state);
    EXPECT_TRUE(saved({}).cabinet.empty());  // no user IR: the chunk as the module saves it

    const RunResult refused = RunTool({"-q", "--preset", (dir / "damaged.fxp").string(), "-o",
                                       (dir / "damaged.wav").string(), (dir / "take.wav").string()});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("cabinet is damaged"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir / "damaged.wav"));
}

}  // namespace
}  // namespace render_test
