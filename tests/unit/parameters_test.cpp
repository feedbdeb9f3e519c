// Sliders as host parameters: mapping both ways, the step grid, the change
// test, texts, file-list sliders and bounded host buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "runtime/paths.h"
#include "support/test_effects.h"

namespace {

using namespace testing_support;

// Drives sliders as a host does, by zero-based index and normalized float, and checks the stored
// values, the texts and whether the slider section runs. SliderEffect supplies differing ranges,
// steps and names; the fixture wraps it in an instance, so calls go through the plugin while tests
// also read or overwrite the stored values directly. File lists are filled during declaration, so
// their folder must exist before the effect does.
class SliderEffect : public RecordingEffect {
public:
    SliderEffect() {
        DeclareSlider(1, &mirror, 0, 0, 1, 0.01, "", "", "Level");                    // 0
        DeclareSlider(2, nullptr, 0, -24, 24, 0.5, "", "dB", "Output");               // 1
        DeclareSlider(3, nullptr, 5, 5, 10, 1, "", "", "Stages");                     // 2
        DeclareSlider(4, nullptr, 0, 0, 1, 1, "", "", "Stereo");                      // 3
        // No slider is passed, so a name goes to the one declared last; the first name belongs to
        // value 0.
        AppendSliderName("ON");
        AppendSliderName("OFF");
        DeclareSlider(5, nullptr, 0, 0, 3, 1, "", "", "Mode");                        // 4
        for (const char* n : {"A", "B", "C", "D"}) AppendSliderName(n);
        DeclareSlider(6, nullptr, 0, 0, 1, 0.01, "", "a-very-long-unit-label-text", "An Unusually Long Parameter Name");
    }
    double mirror = 0;
};

struct Parameters : ::testing::Test {
    std::string Display(VstInt32 index) { return instance->Text(effGetParamDisplay, index); }
    Instance<SliderEffect> instance;
};

// The normalized value is spread over the range, then rounded to whole steps. At index 0, 0.125 is
// 12.5 steps of 0.01 and becomes 0.13. At index 2, 0.09 gives 5 + 0.09 * 5 = 5.45 and falls to 5,
// while 0.1 gives 5.5 and rises to 6.
TEST_F(Parameters, HostValuesSnapToTheStepGridCountedFromZero) {
    const struct {
        VstInt32 index;
        float normalized;
        double value;
    } cases[] = {
        {0, 0.123f, 0.12}, {0, 0.125f, 0.13}, {1, 0.0f, -24.0}, {1, 1.0f, 24.0}, {1, 0.5f, 0.0},
        {2, 0.0f, 5.0},    {2, 0.05f, 5.0},   {2, 0.09f, 5.0},  {2, 0.1f, 6.0},  {2, 1.0f, 10.0},
    };
    for (const auto& c : cases) {
        instance->SetParameter(c.index, c.normalized);
        int slot = instance.effect->sliders[static_cast<std::size_t>(c.index)].slot;
        EXPECT_NEAR(instance.effect->slider_values[slot].load(), c.value, 1e-12) << c.index << " " << c.normalized;
    }
    instance->SetParameter(0, 0.125f);
    EXPECT_FLOAT_EQ(instance->GetParameter(0), 0.13f);
    EXPECT_NEAR(instance.effect->mirror, 0.13, 1e-12);
}

// The first 0.5 differs from the default 0 and runs the section; 0.502 is 50.2 steps, rounds to 50
// and changes nothing. Non-finite values and unknown indices are dropped, so one S remains.
TEST_F(Parameters, OnlyAChangedValueRunsTheSliderSection) {
    instance->SetParameter(0, 0.5f);
    instance->SetParameter(0, 0.5f);
    instance->SetParameter(0, 0.502f);  // same grid point
    EXPECT_EQ(instance.effect->Order(), "S");
    instance->SetParameter(0, std::nanf(""));
    instance->SetParameter(0, INFINITY);
    instance->SetParameter(99, 0.2f);
    instance->SetParameter(-1, 0.2f);
    EXPECT_EQ(instance.effect->Order(), "S");
    EXPECT_NEAR(instance.effect->slider_values[1].load(), 0.5, 1e-12);
}

// A direct write skips the host mapping, so 48 stays above the maximum and reads as (48 + 24) / 48
// = 1.5.
TEST_F(Parameters, NormalisedValueIsNotClamped) {
    instance.effect->slider_values[2] = 48.0;
    EXPECT_FLOAT_EQ(instance->GetParameter(1), 1.5f);
    EXPECT_EQ(instance->GetParameter(42), 0.0f);
}

// A slider with names truncates its value to pick one, so 0.99 shows ON, and keeps the pick inside
// the list: 7 gives the last name, -2 and NaN the first.
TEST_F(Parameters, DisplayTextsUseNamesOrTwoDecimals) {
    const struct {
        int slot;
        double value;
        VstInt32 index;
        const char* text;
    } cases[] = {
        {1, 0.5, 0, "0.50"}, {1, -3.14159, 0, "-3.14"}, {4, 0.0, 3, "ON"}, {4, 0.99, 3, "ON"}, {4, 1.0, 3, "OFF"},
        {5, 2.0, 4, "C"},    {5, 7.0, 4, "D"},          {5, -2.0, 4, "A"}, {5, NAN, 4, "A"},
    };
    for (const auto& c : cases) {
        instance.effect->slider_values[c.slot] = c.value;
        EXPECT_EQ(Display(c.index), c.text) << c.slot << " " << c.value;
    }
    EXPECT_EQ(instance->Text(effGetParamName, 1), "Output");
    EXPECT_EQ(instance->Text(effGetParamLabel, 1), "dB");
    EXPECT_EQ(instance->Text(effGetParamLabel, 0), "");
}

TEST_F(Parameters, HostBuffersReceiveAtMost24Bytes) {
    // With two decimals this needs over 300 characters, so the display is cut to 23 plus the
    // terminator, like the long name and label of index 5.
    instance.effect->slider_values[1] = 1e300;
    for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
        std::string text = instance->Text(opcode, opcode == effGetParamDisplay ? 0 : 5);
        EXPECT_EQ(text.size(), 23u) << opcode;
    }
    EXPECT_EQ(instance->Text(effGetParamName, 5), "An Unusually Long Param");
    // Unknown indices leave the host's buffer as it was.
    EXPECT_EQ(instance->Text(effGetParamName, 6).size(), host::PluginInstance::kTextBuffer - 1);
}

// Each 100-character text is longer than its buffer, so the lengths are 32, 64, 64 and 24 less the
// terminator.
TEST(IdentityTexts, FixedSizeHostBuffersAreNeverOverrun) {
    class LongNames : public RecordingEffect {
    public:
        LongNames() {
            effect_name = std::string(100, 'e');
            vendor_name = std::string(100, 'v');
            product_name = std::string(100, 'p');
            program_name = std::string(100, 'n');
        }
    };
    Instance<LongNames> instance;
    EXPECT_EQ(instance->Text(effGetEffectName).size(), 31u);
    EXPECT_EQ(instance->Text(effGetVendorString).size(), 63u);
    EXPECT_EQ(instance->Text(effGetProductString).size(), 63u);
    EXPECT_EQ(instance->Text(effGetProgramName).size(), 23u);
    char name[] = "";
    instance->Dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(instance->Text(effGetProgramName), "");
    EXPECT_EQ(instance->Dispatch(effGetVendorVersion), 7);
    char text[8] = "keep";
    EXPECT_EQ(instance->Dispatch(effGetProgramNameIndexed, 0, 0, text), 0);
    EXPECT_STREQ(text, "keep");
}

TEST(FileListSliders, OfferThePlainFilesOfAFolderNextToTheModule) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(ModuleDirectory()) / "slider_files_test";
    // A folder left by an aborted run could change the file count.
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "b.txt") << "b";
    std::ofstream(folder / "a.txt") << "a";
    std::ofstream(folder / ".hidden") << "h";

    class FileEffect : public RecordingEffect {
    public:
        FileEffect() {
            DeclareSlider(1, nullptr, 0.7, 2, 9, 1, "slider_files_test/", "", "Files");
            DeclareSlider(2, nullptr, 0, 2, 9, 1, "/no_such_folder_here/", "", "Missing");
        }
    };
    FileEffect effect;
    const SliderRecord& files = effect.sliders[0];
    // The subfolder and the dot file are skipped. Both orders pass because directory iteration has
    // no specified order.
    ASSERT_EQ(files.names.size(), 2u);
    EXPECT_TRUE((files.names[0] == "a.txt" && files.names[1] == "b.txt") ||
                (files.names[0] == "b.txt" && files.names[1] == "a.txt"));
    // Two files replace the declared range 2 to 9 with 0 to 1, the last list index.
    EXPECT_EQ(files.min_value, 0.0);
    EXPECT_EQ(files.max_value, 1.0);
    EXPECT_EQ(files.step, 0.5);
    EXPECT_EQ(files.default_value, 0.0);
    EXPECT_EQ(effect.slider_values[1].load(), 0.7);  // the declared default stays

    const SliderRecord& missing = effect.sliders[1];
    EXPECT_EQ(missing.names, std::vector<std::string>{"(No Data Files)"});
    EXPECT_EQ(missing.max_value, 0.0);
    fs::remove_all(folder);
}

// With minimum and maximum both 0, the plain formula would divide 0 by 0; reading gives 0 instead,
// and 0.7 of the empty range stores 0.
TEST(FileListSliders, AnEmptyRangeNeverGivesTheHostNaN) {
    class Empty : public RecordingEffect {
    public:
        Empty() { DeclareSlider(1, nullptr, 0, 0, 1, 1, "/no_such_folder_here/", "", "Missing"); }
    };
    Instance<Empty> instance;
    EXPECT_EQ(instance->GetParameter(0), 0.0f);
    EXPECT_EQ(instance->Text(effGetParamDisplay, 0), "(No Data Files)");
    instance->SetParameter(0, 0.7f);
    EXPECT_EQ(instance.effect->slider_values[1].load(), 0.0);
}

}  // namespace
