// Settings and presets: every way of writing a value lands on the same
// normalised parameter; saved programs and banks restore in a fresh
// instance; files load and save back byte for byte; parameter-list presets
// from other tools load; the factory presets are what they say.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>

#include "render_support.h"

namespace render_test {
namespace {

// Saves presets through the tool and loads them into a fresh plug-in instance, whose parameters
// show what was really stored. Helper functions read the big-endian header fields, build
// parameter-list programs and banks by hand, and overwrite single values in the little-endian
// state chunk. With these the tests cover the forms a setting may take, the file layout, saving a
// loaded file again, warnings about odd values and the precedence of the tool's own settings over
// a preset's. The last test checks the factory files against their expected ranges.
constexpr std::int32_t kBrumholdId = ('K' << 24) | ('Z' << 16) | ('4' << 8) | '7';
// Takes exactly four characters plus the closing null; a literal of another length does not
// compile. The first character lands in the top byte, so "CcnK" is 0x43636E4B, as BigEndianAt is
// expected to read it from the file.
constexpr std::int32_t Magic(const char (&text)[5]) {
    return (text[0] << 24) | (text[1] << 16) | (text[2] << 8) | text[3];
}

// The values are the plug-in's parameter indices, counted from 0, so the order must not change:
// kGain is 2, the index that "2=0.25" addresses.
enum Param {
    kCutoff, kResonance, kGain, kStages, kStereo, kBass, kMiddle, kTreble, kOutput, kOversample,
    kQuality, kInput, kGateThreshold, kGateRelease, kTunerMute
};

// A setting as it follows -p, with the parameter it should reach and the 0..1 value expected
// there.
struct SettingCase {
    std::string setting;
    int index;
    float normalised;
};

TEST(Settings, EveryFormOfAValueLandsOnTheParameter) {
    // Expected values are (shown - lowest) / range. Gain runs from 0.1 to 1.0, so @0.5 gives
    // 0.4/0.9; Output runs from -24 to 24 dB, so 6 dB gives 30/48, and -6 gives 18/48.
    const std::vector<SettingCase> cases = {
        {"Gain=0.75", kGain, 0.75f},          // plain numbers are normalised
        {"2=0.25", kGain, 0.25f},             // by index
        {"gain=@0.5", kGain, 0.4f / 0.9f},    // a shown number, name in any case
        {"Output=6dB", kOutput, 30.0f / 48},  // with its unit
        {"Output=@-6", kOutput, 18.0f / 48},
        {"Stereo=ON", kStereo, 0.0f},  // shown texts
        {"Oversample=4x", kOversample, 2.0f / 3},
        {"Stages=@10", kStages, 1.0f},
        {"Input HP Cutoff=@33.33", kCutoff, 0.3333f},
        {"Middle=0.8", kMiddle, 0.8f},  // the tool's name for the parameter listed as "Midddle"
        {"midddle=@0.25", kMiddle, 0.25f},
        {"Gate Threshold=@-60", kGateThreshold, 37.0f / 97},  // the rig's controls
        {"Gate Threshold=Off", kGateThreshold, 0.0f},
        {"Input=-3dB", kInput, 21.0f / 48},
    };
    TempDir dir;
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.setting);
        fs::path preset = dir / "p.fxp";
        // The cases share one file name, hence --force.
        RunResult run = RunTool({"--force", "--save-preset", preset.string(), "-p", c.setting});
        ASSERT_EQ(run.status, 0) << run.err;
        // A new instance for each case, so no value can linger from the one before.
        FreshPlugin plugin;
        plugin.Restore(preset);
        // The value passes through its shown form and a stored float, so a small rounding error is
        // allowed.
        EXPECT_NEAR(plugin.Param(c.index), c.normalised, 1e-4);
    }
}

TEST(Presets, SavedProgramAndBankHaveTheLayoutAndRestore) {
    TempDir dir;
    for (const char* name : {"tone.fxp", "tone.fxb"}) {
        SCOPED_TRACE(name);
        bool bank = std::string(name).ends_with(".fxb");
        RunResult run = RunTool({"--save-preset", (dir / name).string(), "--name", "Edge", "-p", "Gain=@0.3", "-p",
                                 "Stages=@6", "-p", "Oversample=2x"});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<unsigned char> bytes = ReadBytes(dir / name);
        // Both headers share their first 28 bytes. A program adds a 28-byte name and a bank 128
        // bytes, and each ends with a 4-byte chunk length: 60 and 160.
        std::size_t header = bank ? 160 : 60;
        ASSERT_EQ(bytes.size(), header + 260);
        EXPECT_EQ(BigEndianAt(bytes, 0), Magic("CcnK"));
        // The size field leaves out itself and the magic before it: 312 for a program of 320
        // bytes, 412 for a bank of 420.
        EXPECT_EQ(BigEndianAt(bytes, 4), static_cast<std::int32_t>(bytes.size() - 8));
        EXPECT_EQ(BigEndianAt(bytes, 8), bank ? Magic("FBCh") : Magic("FPCh"));
        EXPECT_EQ(BigEndianAt(bytes, 16), kBrumholdId);
        EXPECT_EQ(BigEndianAt(bytes, 20), 1000);  // the vendor version
        // The same offset counts different things: the programs in a bank, but the parameters of a
        // program, here all fifteen of Param.
        EXPECT_EQ(BigEndianAt(bytes, 24), bank ? 1 : 15);
        // The chunk's length is the last header field: 260 bytes, or 65 floats with the marker.
        EXPECT_EQ(BigEndianAt(bytes, header - 4), 260);
        if (!bank) {
            // Reads up to the first null in the name field at byte 28, which a bank does not have
            // at this place.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[28])), "Edge");
        }

        FreshPlugin plugin;
        plugin.Restore(dir / name);
        // Compares shown texts, so it checks the stored value and the plug-in's own formatting of
        // it together.
        EXPECT_EQ(plugin.Display(kGain), "0.30");
        EXPECT_EQ(plugin.Display(kStages), "6.00");
        EXPECT_EQ(plugin.Display(kOversample), "2x");
    }
}

TEST(Presets, LoadingThenSavingGivesTheSameBytes) {
    TempDir dir;
    for (const char* ext : {".fxp", ".fxb"}) {
        SCOPED_TRACE(ext);
        fs::path first = dir / (std::string("first") + ext), second = dir / (std::string("second") + ext);
        ASSERT_EQ(
            RunTool({"--save-preset", first.string(), "--name", "Round", "-p", "Bass=0.8", "-p", "Stereo=ON"}).status,
            0);
        // Gives neither --name nor -p, so the name and the changed settings can reach the second
        // file only from the first.
        RunResult run = RunTool({"--preset", first.string(), "--save-preset", second.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadBytes(first), ReadBytes(second));
    }
}

// A parameter-list preset as other tools write it: 'FxCk' alone, or one
// program inside an 'FxBk' bank.
struct BigEndian {
    void Int(std::int32_t value) {
        // Shifts an unsigned copy and writes the top byte first: 56 becomes 00 00 00 38.
        auto v = static_cast<std::uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(v >> shift));
    }
    void Text(const char* text, std::size_t size) {
        // Fills the field to exactly "size" bytes: shorter text is followed by zeros, longer text
        // is cut off without a closing null.
        for (std::size_t i = 0; i < size; ++i)
            bytes.push_back(i < std::strlen(text) ? static_cast<unsigned char>(text[i]) : 0);
    }
    std::vector<unsigned char> bytes;
};

std::vector<unsigned char> ParamProgram(const std::vector<float>& values) {
    BigEndian out;
    out.Int(Magic("CcnK"));
    // The header takes 56 bytes, of which the first 8 are not counted. Ten values give 48 + 40 =
    // 88 for a file of 96 bytes.
    out.Int(static_cast<std::int32_t>(56 - 8 + 4 * values.size()));
    // These land at offsets 8 to 24, so the ID is at 16 and the count of values at 24, as in the
    // files the tool saves.
    for (std::int32_t field : {Magic("FxCk"), 1, kBrumholdId, 1, static_cast<std::int32_t>(values.size())})
        out.Int(field);
    out.Text("From elsewhere", 28);
    // Writes each float's bit pattern as a big-endian integer, so 0.5 becomes 3F 00 00 00.
    for (float v : values) out.Int(std::bit_cast<std::int32_t>(v));
    return out.bytes;
}

std::vector<unsigned char> ParamBank(const std::vector<float>& values) {
    std::vector<unsigned char> program = ParamProgram(values);
    BigEndian out;
    out.Int(Magic("CcnK"));
    // The bank's header is 156 bytes, again without the first 8. With a program of 96 bytes the
    // field holds 244 and the file has 252.
    out.Int(static_cast<std::int32_t>(156 - 8 + program.size()));
    for (std::int32_t field : {Magic("FxBk"), 1, kBrumholdId, 1, 1}) out.Int(field);
    out.Text("", 128);
    // The program goes in whole, with its own magic and size field.
    for (unsigned char byte : program) out.bytes.push_back(byte);
    return out.bytes;
}

// Ten values, as a tool wrote them before Quality existed: they set the first
// ten parameters, and Quality stays Standard.
TEST(Presets, ParameterListPresetsFromOtherToolsLoad) {
    // In the order of Param, and all different, so two swapped parameters would be noticed. The
    // ninth, 0.625, is Output at 6 dB.
    const std::vector<float> values = {0.2f, 0.5f, 0.25f, 0.4f, 1.0f, 0.75f, 0.3f, 0.6f, 0.625f, 0.0f};
    TempDir dir;
    WriteBytes(dir / "list.fxp", ParamProgram(values));
    WriteBytes(dir / "list.fxb", ParamBank(values));
    for (const char* name : {"list.fxp", "list.fxb"}) {
        SCOPED_TRACE(name);
        // Saved as a program in both cases, so the bank also has to be reduced to its one program.
        fs::path saved = dir / (std::string(name) + ".saved.fxp");
        RunResult run = RunTool({"--preset", (dir / name).string(), "--save-preset", saved.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        FreshPlugin plugin;
        plugin.Restore(saved);
        for (int i = 0; i < 10; ++i) EXPECT_NEAR(plugin.Param(i), values[static_cast<std::size_t>(i)], 1e-4) << i;
        // Index 10 is Quality, beyond the ten values given, so it must still be at exactly 0.
        EXPECT_EQ(plugin.Param(10), 0.0f);
    }
}

// The preamp's state chunk is little-endian floats: the marker -1000.0, then
// the saved slider values from slider 1 (Gain is slider 3, Stages slider 4).
void SetChunkValue(std::vector<unsigned char>& preset, std::size_t slider, float value) {
    auto bits = std::bit_cast<std::uint32_t>(value);
    // Slot 0 behind the 60-byte program header is the marker, so slider 3 occupies bytes 72 to 75.
    // The offset does not fit banks, whose header is 160 bytes; a slot beyond the end makes at()
    // throw.
    for (std::size_t i = 0; i < 4; ++i) preset.at(60 + 4 * slider + i) = static_cast<unsigned char>(bits >> (8 * i));
}

TEST(Presets, ValuesOutsideTheirRangeAreWarnedAbout) {
    TempDir dir;
    ASSERT_EQ(RunTool({"--save-preset", (dir / "good.fxp").string()}).status, 0);
    std::vector<unsigned char> preset = ReadBytes(dir / "good.fxp");
    // The chunk stores the shown scale, so the warning's normalised figure is (5.0 - 0.1) / 0.9 =
    // 5.44444.
    SetChunkValue(preset, 3, 5.0f);
    // NaN cannot be placed inside or outside a range, so it is reported by its own warning, as a
    // count.
    SetChunkValue(preset, 4, std::numeric_limits<float>::quiet_NaN());
    WriteBytes(dir / "odd.fxp", preset);

    RunResult run = RunTool({"--preset", (dir / "odd.fxp").string(), "--save-preset", (dir / "copy.fxp").string()});
    // Both faults are warnings only: the run succeeds and still writes the copy that is restored
    // below.
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = run.ErrLines();
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_NE(lines[0].find("odd.fxp: warning: Gain is outside its range: 5.00 (normalised 5.44444, beyond 0..1)"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("odd.fxp: warning: 1 value in the chunk is no finite number"), std::string::npos)
        << lines[1];
    // The plug-in keeps its own Stages where the chunk held no number.
    FreshPlugin plugin;
    plugin.Restore(dir / "copy.fxp");
    EXPECT_EQ(plugin.Display(kStages), "9.00");
}

// A preset of the preamp sets its sound; the rig (Quality, Oversample, ...)
// is the tool's own setting: the default, or -p, before or after --preset.
TEST(Presets, APresetKeepsTheToolsRig) {
    TempDir dir;
    const fs::path lead = fs::path(FACTORY_PRESETS) / "lead.fxp";
    std::vector<unsigned char> withRig = ReadBytes(lead);
    // The chunk holds slider positions, not normalised values: 1 is the second choice after Off,
    // which would be 1/3 when normalised.
    SetChunkValue(withRig, 20, 1.0f);  // Oversample 2x
    SetChunkValue(withRig, 21, 1.0f);  // Quality High
    WriteBytes(dir / "lead_rig.fxp", withRig);
    WriteAudio(dir / "take.wav", Tone(48000, 1, 0.3, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    // Takes its arguments by value because it appends to them. The output names all differ, so
    // --force is not needed.
    auto render = [&](const std::string& out, std::vector<std::string> args) {
        args.insert(args.end(), {"-q", "--tail", "0", "-o", (dir / out).string(), (dir / "take.wav").string()});
        RunResult run = RunTool(args);
        EXPECT_EQ(run.status, 0) << out << ": " << run.err;
        return ReadAudio(dir / out).samples;
    };
    const std::string rig = (dir / "lead_rig.fxp").string(), plain = lead.string();
    const auto standard = render("standard.wav", {"--preset", plain});
    const auto high = render("high.wav", {"--preset", plain, "-p", "Quality=High"});
    // If the two qualities sounded alike, the comparisons below could not tell which one was used.
    ASSERT_NE(standard, high);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        // Refers to one of the two renders above, which outlive the loop, so the samples are not
        // copied.
        const std::vector<double>& expected;
    };
    int n = 0;
    for (const Case& c : {Case{"the preset's rig is not used", {"--preset", rig}, standard},
                          Case{"-p after --preset", {"--preset", rig, "-p", "Quality=High"}, high},
                          Case{"-p before --preset", {"-p", "Quality=High", "--preset", rig}, high}}) {
        SCOPED_TRACE(c.what);
        // EXPECT_TRUE on the comparison keeps a failure from printing the samples, as EXPECT_EQ
        // would.
        EXPECT_TRUE(render("out" + std::to_string(++n) + ".wav", c.args) == c.expected);
    }
    // The settings rendered: the preset's chunk with the tool's rig.
    std::vector<unsigned char> expected = ReadBytes(lead);
    // Only Quality changes in the expected chunk. Oversample stays as in the factory file, so the
    // 2x planted in the other preset must not come through.
    SetChunkValue(expected, 21, 1.0f);
    const fs::path savedFile = dir / "saved.fxp";
    ASSERT_EQ(RunTool({"-p", "Quality=High", "--preset", rig, "--save-preset", savedFile.string()}).status, 0);
    std::vector<unsigned char> saved = ReadBytes(savedFile);
    // Compares the last 260 bytes, the chunk, and leaves the header with its name out of it.
    EXPECT_EQ(std::vector<unsigned char>(saved.end() - 260, saved.end()),
              std::vector<unsigned char>(expected.end() - 260, expected.end()));
}

TEST(Presets, FactoryPresetsHoldTheirSounds) {
    struct Factory {
        const char* file;
        const char* stages;
        // The upper limit comes first: clean.fxp allows a shown Gain from 0.1 to 0.2. Equal
        // limits, as for lead.fxp, demand that exact value.
        float maxGain, minGain;
    };
    for (const Factory& f : {Factory{"clean.fxp", "5.00", 0.2f, 0.1f}, Factory{"crunch.fxp", "9.00", 0.8f, 0.3f},
                             Factory{"lead.fxp", "10.00", 1.0f, 1.0f}}) {
        SCOPED_TRACE(f.file);
        fs::path path = fs::path(FACTORY_PRESETS) / f.file;
        FreshPlugin plugin;
        plugin.Restore(path);
        EXPECT_EQ(plugin.Display(kStages), f.stages);
        // The limits are on the shown scale, so the displayed text is parsed instead of reading
        // the normalised parameter.
        double gain = std::stod(plugin.Display(kGain));
        EXPECT_GE(gain, f.minGain);
        EXPECT_LE(gain, f.maxGain);
        // Restoring above bypasses the tool's own preset reader, so this run checks that the tool
        // accepts the file too.
        RunResult info = RunTool({"--info", "--preset", path.string()});
        EXPECT_EQ(info.status, 0) << info.err;
    }
}

}  // namespace
}  // namespace render_test
