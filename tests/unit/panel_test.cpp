// The front panel driven as a user drives it: mouse events into the window,
// one drawing pass after each, frames and values read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effect/zandrel_effect.h"
#include "platform/gui/backend/window_backend.h"
#include "platform/gui/frame.h"
#include "plugin/hostex_editor.h"
#include "support/test_effects.h"
#include "support/test_images.h"

namespace {

using namespace testing_support;

// The panel's clock, driven by the tests.
std::uint32_t now_ms = 0;
std::uint32_t TestClock() { return now_ms; }

struct Panel : ::testing::Test {
    void SetUp() override {
        RegisterTestPanelImages();
        previous = CurrentWindowBackendFactory();
        SetWindowBackendFactory(&CreateHeadlessWindowBackend);
        instance->Open();
        instance->SetSampleRate(48000.0f);
        instance->Resume();
        ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(1)), 1);
        frame = static_cast<CHostexEditor*>(instance.wrapper->getEditor())->getFrame();
        now_ms = 100000;
        instance.effect->clock_ms = &TestClock;
        Pass();
    }
    void TearDown() override { SetWindowBackendFactory(previous); }

    void Pass() { frame->paint(); }
    void Press(double x, double y, std::int32_t buttons = kLButton) {
        frame->platformMouseDown(CPoint{x, y}, buttons);
        Pass();
    }
    void Move(double x, double y, std::int32_t buttons = kLButton) {
        frame->platformMouseMoved(CPoint{x, y}, buttons);
        Pass();
    }
    void Release(double x, double y) {
        frame->platformMouseUp(CPoint{x, y}, 0);
        Pass();
    }
    // The pointer over (x, y) with no button held: the first move into the
    // window only marks the view hovered, so two.
    void Hover(double x, double y) {
        frame->platformMouseMoved(CPoint{x - 1, y}, 0);
        frame->platformMouseMoved(CPoint{x, y}, 0);
        Pass();
    }
    void Wheel(double x, double y, float notches, std::int32_t buttons = 0) {
        frame->platformWheel(CPoint{x, y}, notches, buttons);
        Pass();
    }
    void Later(std::uint32_t ms) {
        now_ms += ms;
        Pass();
    }
    double Slider(int slot) { return instance.effect->slider_values[slot].load(); }
    void SetSlider(int slot, double v) { instance.effect->slider_values[slot] = v; }
    std::uint32_t Pixel(int x, int y) { return frame->canvas().at(x, y) & 0xFFFFFFu; }
    // The knob frame index drawn in a knob's rectangle.
    int KnobFrame(int left) { return static_cast<int>(Pixel(left + 10, 200) - kKnobFrameColour); }

    WindowBackendFactory previous = nullptr;
    Instance<TZandrelEffect> instance;
    CFrame* frame = nullptr;
};

TEST_F(Panel, KnobsAndTheSwitchShowTheirValuesAsFrames) {
    const struct {
        int slider;
        double value;
        int left;
        int frame;
    } cases[] = {{1, 0, 104, 0},  {1, 50, 104, 15},  {1, 100, 104, 31}, {2, 0, 168, 15},  {3, 0.1, 232, 0},
                 {3, 1, 232, 31}, {4, 9, 296, 24},   {16, 0, 552, 15},  {16, 24, 552, 31}, {11, 1, 360, 31}};
    for (const auto& c : cases) {
        SetSlider(c.slider, c.value);
        Pass();
        EXPECT_EQ(KnobFrame(c.left), c.frame) << c.slider << " at " << c.value;
    }
    SetSlider(5, 1);
    Pass();
    EXPECT_EQ(Pixel(640, 210), kSwitchDownColour);
    SetSlider(5, 0);
    Pass();
    EXPECT_EQ(Pixel(640, 210), kSwitchUpColour);
}

TEST_F(Panel, FramesSitAtTheirPlaces) {
    for (int left : {104, 168, 232, 296, 360, 424, 488, 552}) {
        EXPECT_NE(Pixel(left, 192), kSkinColour) << left;
        EXPECT_NE(Pixel(left + 63, 255), kSkinColour) << left;
        EXPECT_EQ(Pixel(left + 10, 191), kSkinColour) << left;
        EXPECT_EQ(Pixel(left + 10, 256), kSkinColour) << left;
    }
    EXPECT_EQ(Pixel(622, 198), kSwitchDownColour);
    EXPECT_EQ(Pixel(661, 237), kSwitchDownColour);
    EXPECT_EQ(Pixel(621, 198), kSkinColour);
    EXPECT_EQ(Pixel(662, 237), kSkinColour);
    EXPECT_EQ(Pixel(640, 238), kSkinColour);
    EXPECT_EQ(Pixel(0, 0), kSkinColour);
    EXPECT_EQ(instance.effect->frame_rate, 1);
}

TEST_F(Panel, DragsMoveKnobsByTheirSensitivity) {
    const struct {
        std::int32_t buttons;
        double dx, dy, expected;
    } cases[] = {
        {kLButton, 25, 0, 60},                      // 25 x 100 / 250
        {kLButton | kShift, 25, 0, 52},             // fine: 51.67, quantised
        {kLButton | kShift | kControl, 25, 0, 60},  // fine only with shift alone
        {kLButton, 10, 10, 50},                     // right and down cancel
        {kLButton, 0, -25, 60},                     // up counts like right
        {kLButton, 5000, 0, 100},                   // clamped
        {kLButton, -5000, 0, 0},
    };
    for (const auto& c : cases) {
        SetSlider(1, 50);
        Press(120, 220, c.buttons);
        Move(120 + c.dx, 220 + c.dy, c.buttons);
        EXPECT_EQ(Slider(1), c.expected) << c.dx << "," << c.dy << " buttons " << c.buttons;
        Release(120 + c.dx, 220 + c.dy);
    }
}

TEST_F(Panel, QuantisationTruncatesTowardZero) {
    const struct {
        int slider;
        double start;
        int left;
        double dx;
        double expected;
    } cases[] = {
        {2, 0, 168, -3.3 * 250 / 32, -3},  // candidate -3.3
        {2, 0, 168, 3.3 * 250 / 32, 3.5},  // candidate 3.3
        {4, 9, 296, -80, 7},               // candidate 7.4
        {4, 9, 296, -75, 8},               // candidate 7.5
        {1, 50.3, 104, 0, 50},             // off-grid value snaps on press
    };
    for (const auto& c : cases) {
        SetSlider(c.slider, c.start);
        Press(c.left + 20, 220);
        Move(c.left + 20 + c.dx, 220);
        EXPECT_DOUBLE_EQ(Slider(c.slider), c.expected) << c.slider << " " << c.dx;
        Release(c.left + 20 + c.dx, 220);
    }
}

TEST_F(Panel, RightClickRestoresDefaultsEvenDuringAnotherDrag) {
    SetSlider(3, 0.5);
    SetSlider(4, 6);
    SetSlider(16, -10);
    SetSlider(5, 0);
    const struct {
        double x;
        int slider;
        double value;
    } cases[] = {{250, 3, 1}, {310, 4, 9}, {570, 16, 0}, {640, 5, 1}};
    for (const auto& c : cases) {
        Press(120, 220);           // dragging HP CUT
        Move(c.x, 220, kLButton);  // onto another control, still held
        frame->platformMouseDown(CPoint{c.x, 220}, kLButton | kRButton);
        Pass();
        EXPECT_EQ(Slider(c.slider), c.value) << c.slider;
        Release(c.x, 220);
    }
}

TEST_F(Panel, TheSwitchTogglesOncePerPress) {
    SetSlider(5, 1);
    Press(640, 200);
    EXPECT_EQ(Slider(5), 0);
    Move(645, 210);
    Move(700, 300);
    EXPECT_EQ(Slider(5), 0);
    Release(700, 300);
    Press(640, 200);
    EXPECT_EQ(Slider(5), 1);
}

TEST_F(Panel, PressesThatArePassedOverOrOutsideGrabNothing) {
    SetSlider(1, 50);
    Press(20, 20);      // outside every control
    Move(120, 220);     // onto HP CUT with the button held
    Move(220, 220);
    EXPECT_EQ(Slider(1), 50);
    Release(220, 220);

    frame->platformMouseDown(CPoint{120, 220}, kLButton);
    frame->platformMouseUp(CPoint{120, 220}, 0);
    Pass();
    frame->platformMouseMoved(CPoint{400, 220}, 0);
    Pass();
    EXPECT_EQ(Slider(1), 50);
}

// What the host heard of the editor since the last call: "b3" begin edit of
// parameter 3, "a3=0.5" automate with a value, "e3" end edit.
std::vector<std::string> Heard(host::PluginInstance& plugin) {
    std::vector<std::string> v;
    for (const host::HostRequest& r : plugin.Requests()) {
        if (r.opcode == audioMasterBeginEdit) v.push_back("b" + std::to_string(r.index));
        if (r.opcode == audioMasterEndEdit) v.push_back("e" + std::to_string(r.index));
        if (r.opcode == audioMasterAutomate) {
            char text[32];
            std::snprintf(text, sizeof text, "a%d=%g", r.index, static_cast<double>(r.opt));
            v.push_back(text);
        }
    }
    plugin.ClearRequests();
    return v;
}

using Heard_ = std::vector<std::string>;

TEST_F(Panel, EveryGestureIsReportedToTheHostAsAnEdit) {
    instance->ClearRequests();
    Press(570, 220);  // OUTPUT (parameter 8) at 0 dB
    EXPECT_EQ(Heard(*instance.plugin), Heard_({"b8"}));
    Move(570 + 10, 220);  // +1.92 dB, quantised to +2
    Move(570 + 15, 220);  // +2.88, to +3
    Move(570 + 15, 221);  // +2.688, to +2.5
    Release(585, 221);
    EXPECT_EQ(Heard(*instance.plugin), Heard_({"a8=0.541667", "a8=0.5625", "a8=0.552083", "e8"}));
    EXPECT_EQ(Slider(16), 2.5);

    Press(310, 220, kRButton);  // reset STAGES (parameter 3)
    Release(310, 220);
    EXPECT_EQ(Heard(*instance.plugin), Heard_({"b3", "a3=0.8", "e3"}));
    Press(640, 200);  // the switch (parameter 4): OFF to ON
    Release(640, 200);
    EXPECT_EQ(Heard(*instance.plugin), Heard_({"b4", "a4=0", "e4"}));
    Press(640, 200, kRButton);
    Release(640, 200);
    EXPECT_EQ(Heard(*instance.plugin), Heard_({"b4", "a4=1", "e4"}));
    EXPECT_EQ(Slider(16), 2.5);  // the host's own set along the automate changed nothing
    EXPECT_EQ(Slider(4), 9);
}

TEST_F(Panel, AClickBetweenTwoPassesStillTogglesAndResets) {
    SetSlider(5, 1);
    SetSlider(3, 0.5);
    frame->platformMouseDown(CPoint{640, 200}, kLButton);
    frame->platformMouseUp(CPoint{640, 200}, 0);
    frame->platformMouseDown(CPoint{250, 220}, kRButton);  // unseen as well: the first press stands
    frame->platformMouseUp(CPoint{250, 220}, 0);
    Pass();
    EXPECT_EQ(Slider(5), 0);
    Pass();
    frame->platformMouseDown(CPoint{250, 220}, kRButton);
    frame->platformMouseUp(CPoint{250, 220}, 0);
    Pass();
    EXPECT_EQ(Slider(3), 1);
    Pass();
    EXPECT_EQ(Slider(5), 0);  // the release toggled nothing
}

TEST_F(Panel, TheSoundFollowsAKnobAtTheNextBlock) {
    Press(570, 220);  // OUTPUT
    Move(570 + 125, 220);
    EXPECT_EQ(Slider(16), 24);
    double l[1] = {0}, r[1] = {0};
    double* io[2] = {l, r};
    instance->ProcessDoubleReplacing(io, io, 1);
    EXPECT_NEAR(instance.effect->ActiveCoefficients().out_gain, 2.399999996412961, 1e-12);
    EXPECT_FLOAT_EQ(instance->GetParameter(8), 1.0f);  // the host reads the new value
}

// The readout's text: the panel label, the value as the host shows it with
// its unit, and for the cutoff the high-pass corner it sets.
TEST_F(Panel, TheReadoutNamesTheControlAndItsValueAsThePlayerReadsIt) {
    const struct {
        int index;  // into kControls, which is also the host parameter
        double value;
        const char* text;
    } cases[] = {
        {0, 50, "HP CUT 50.00 (639 Hz)"}, {0, 0, "HP CUT 0.00 (20 Hz)"}, {0, 100, "HP CUT 100.00 (20000 Hz)"},
        {0, 25, "HP CUT 25.00 (114 Hz)"}, {1, -3.5, "HP RES -3.50 dB"},   {2, 0.75, "GAIN 0.75"},
        {3, 9, "STAGES 9.00"},            {4, 1, "ST OFF"},               {4, 0, "ST ON"},
        {5, 0.5, "BASS 0.50"},            {6, 0.25, "MIDDLE 0.25"},       {7, 1, "TREBLE 1.00"},
        {8, 6, "OUTPUT 6.00 dB"},         {8, -24, "OUTPUT -24.00 dB"},
    };
    for (const auto& c : cases) {
        SetSlider(kControls[static_cast<std::size_t>(c.index)].slider, c.value);
        EXPECT_EQ(instance.effect->readout_text(c.index), c.text);
    }
    // The frequency is the one the audio thread's high-pass runs at.
    SetSlider(kCutoffSlider, 25);
    instance.effect->update_coefficients();
    double l[1] = {0}, r[1] = {0};
    double* io[2] = {l, r};
    instance->ProcessDoubleReplacing(io, io, 1);
    EXPECT_EQ(instance.effect->ActiveCoefficients().hp_freq, 114);
}

// The readout box lies in the strip below the knobs.
constexpr int kBoxCorner[2] = {261, 268};
int Brightness(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)); }

TEST_F(Panel, TheReadoutShowsWhileHoveredThenStaysASecondAndFadesAway) {
    const std::vector<std::uint32_t> plain = frame->canvas().pixels;
    Hover(250, 220);  // GAIN
    EXPECT_EQ(instance.effect->panel.readout_control, 2);
    const std::uint32_t shown = Pixel(kBoxCorner[0], kBoxCorner[1]);
    EXPECT_LT(Brightness(shown), Brightness(kSkinColour));  // a dark box
    EXPECT_EQ(instance.effect->frame_rate, 30);
    Later(5000);  // still hovered
    EXPECT_EQ(Pixel(kBoxCorner[0], kBoxCorner[1]), shown);

    Hover(20, 20);  // off every control
    Later(1000);
    EXPECT_EQ(Pixel(kBoxCorner[0], kBoxCorner[1]), shown);
    Later(125);  // half way through the fade
    const int fading = Brightness(Pixel(kBoxCorner[0], kBoxCorner[1]));
    EXPECT_GT(fading, Brightness(shown));
    EXPECT_LT(fading, Brightness(kSkinColour));
    EXPECT_EQ(instance.effect->frame_rate, 30);
    Later(125);
    EXPECT_EQ(instance.effect->panel.readout_control, -1);
    EXPECT_EQ(instance.effect->frame_rate, 1);
    EXPECT_TRUE(frame->canvas().pixels == plain);  // exactly the panel as before
}

TEST_F(Panel, TheReadoutFollowsADragAndEndsWhenThePointerLeavesTheWindow) {
    const std::vector<std::uint32_t> plain = frame->canvas().pixels;
    Press(570, 220);  // OUTPUT
    Move(700, 20);    // far off the knob, still dragging
    Later(5000);
    EXPECT_EQ(instance.effect->panel.readout_control, 8);
    EXPECT_EQ(instance.effect->readout_text(8), "OUTPUT 24.00 dB");
    Release(700, 20);
    SetSlider(kOutputSlider, 0);  // as before the drag
    Hover(320, 220);              // STAGES takes over
    EXPECT_EQ(instance.effect->panel.readout_control, 3);

    frame->platformMouseExited();
    Later(1249);
    EXPECT_EQ(instance.effect->panel.readout_control, 3);
    Later(1);
    EXPECT_TRUE(frame->canvas().pixels == plain) << "gone";
    // Closing the window takes the pointer with it.
    Hover(320, 220);
    instance->Dispatch(effEditClose);
    now_ms += 1250;
    ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(1)), 1);
    frame = static_cast<CHostexEditor*>(instance.wrapper->getEditor())->getFrame();
    Pass();
    EXPECT_EQ(instance.effect->panel.readout_control, -1);
}

TEST_F(Panel, TheWheelTurnsAKnobByPanelStepsOrFinerWithShift) {
    const struct {
        int index;
        double start;
        float notches;
        std::int32_t buttons;
        double expected;
    } cases[] = {
        {2, 0.5, 1, 0, 0.51},        {2, 0.5, 1, kShift, 0.501},  // a tenth, which is the host's step
        {2, 0.5, -2, 0, 0.48},       {0, 50, 1, 0, 51},
        {0, 50, 1, kShift, 50.1},    {0, 50.3, -1, 0, 49},        // onto the grid
        {1, 0, -1, 0, -0.5},         {1, -3.5, -1, kShift, -3.55},
        {3, 9, 1, kShift, 10},       // the host's step is the panel's: it stays
        {5, 0.5, 1, kShift, 0.51},   {8, 23.5, 3, 0, 24},         // clamped
        {8, -24, -1, 0, -24},        {3, 10, 1, 0, 10},
    };
    for (const auto& c : cases) {
        const Control& control = kControls[static_cast<std::size_t>(c.index)];
        SetSlider(control.slider, c.start);
        const double x = control.rect.left + 20;
        instance->ClearRequests();
        Wheel(x, 220, c.notches, c.buttons);
        EXPECT_NEAR(Slider(control.slider), c.expected, 1e-9) << c.index << " from " << c.start;
        std::vector<std::string> heard = Heard(*instance.plugin);
        if (c.expected == c.start) {
            EXPECT_TRUE(heard.empty()) << c.index;
        } else {
            ASSERT_EQ(heard.size(), 3u) << c.index;
            const std::string i = std::to_string(c.index);
            EXPECT_EQ(heard[0], "b" + i);
            EXPECT_EQ(heard[1].substr(0, i.size() + 2), "a" + i + "=");
            EXPECT_EQ(heard[2], "e" + i);
        }
    }
    // The audio thread hears it at its next block.
    SetSlider(kOutputSlider, 0);
    Wheel(570, 220, 2);
    double l[1] = {0}, r[1] = {0};
    double* io[2] = {l, r};
    instance->ProcessDoubleReplacing(io, io, 1);
    EXPECT_NEAR(instance.effect->ActiveCoefficients().source.output_db, 1, 1e-12);
}

TEST_F(Panel, WheelTurnsBetweenPassesAddUpAndFlipTheSwitchOnce) {
    SetSlider(kGainSlider, 0.5);
    frame->platformWheel(CPoint{250, 220}, 1, 0);
    frame->platformWheel(CPoint{250, 220}, 0.5f, 0);
    frame->platformWheel(CPoint{250, 220}, 0.25f, 0);
    instance->ClearRequests();
    Pass();
    EXPECT_NEAR(Slider(kGainSlider), 0.51, 1e-9);  // the fraction waits
    EXPECT_EQ(Heard(*instance.plugin), Heard_({"b2", "a2=0.455556", "e2"}));
    Wheel(250, 220, 0.25f);
    EXPECT_NEAR(Slider(kGainSlider), 0.52, 1e-9);

    SetSlider(kStereoSlider, 1);
    Wheel(640, 200, -3);
    EXPECT_EQ(Slider(kStereoSlider), 0);
    EXPECT_EQ(Heard(*instance.plugin), Heard_({"b2", "a2=0.466667", "e2", "b4", "a4=0", "e4"}));
    Wheel(640, 200, 1);
    EXPECT_EQ(Slider(kStereoSlider), 1);

    Press(120, 220);  // while HP CUT is dragged the wheel turns nothing
    Wheel(250, 220, 1);
    EXPECT_NEAR(Slider(kGainSlider), 0.52, 1e-9);
    Release(120, 220);
}

TEST_F(Panel, ADoubleClickRestoresTheDefaultAndStartsNoDrag) {
    SetSlider(kGainSlider, 0.5);
    instance->ClearRequests();
    Press(250, 220);
    Release(250, 220);
    Press(250, 220, kLButton | kDoubleClick);
    EXPECT_EQ(Slider(kGainSlider), 1);
    Move(150, 300, kLButton | kDoubleClick);
    Release(150, 300);
    EXPECT_EQ(Slider(kGainSlider), 1);
    EXPECT_EQ(Heard(*instance.plugin), Heard_({"b2", "e2", "b2", "a2=1", "e2"}));

    SetSlider(kStereoSlider, 1);
    Press(640, 200);  // OFF to ON, then back to the default, OFF
    Release(640, 200);
    Press(640, 200, kLButton | kDoubleClick);
    Release(640, 200);
    EXPECT_EQ(Slider(kStereoSlider), 1);
    EXPECT_EQ(Heard(*instance.plugin), Heard_({"b4", "a4=0", "e4", "b4", "a4=1", "e4"}));

    // Both clicks between two passes, and the release and the second press
    // between two passes: as with a pass after each.
    for (bool pass_after_press : {false, true}) {
        SetSlider(kOutputSlider, 12);
        instance->ClearRequests();
        frame->platformMouseDown(CPoint{570, 220}, kLButton);
        if (pass_after_press) Pass();
        frame->platformMouseUp(CPoint{570, 220}, 0);
        frame->platformMouseDown(CPoint{570, 220}, kLButton | kDoubleClick);
        frame->platformMouseUp(CPoint{570, 220}, 0);
        Pass();
        EXPECT_EQ(Slider(kOutputSlider), 0) << pass_after_press;
        EXPECT_EQ(Heard(*instance.plugin), Heard_({"b8", "e8", "b8", "a8=0.5", "e8"})) << pass_after_press;
    }
}

// The name field takes characters as code points and keeps them as UTF-8,
// up to the 27 bytes a preset's name holds; a letter the panel's font has
// not is refused, the bar saying why, and the name stays as it was.
TEST_F(Panel, TheNameFieldTakesLettersBeyondAsciiAndRefusesOnesTheFontHasNot) {
    if (instance.effect->FontSlotDrawsCharacter(TZandrelEffect::kPanelFontSlot, 0x10FFFD))
        GTEST_SKIP() << "the panel's font is not installed here";
    PresetBarState& bar = instance.effect->preset_bar_state;
    Press(672, 57);  // SAVE: naming starts
    Release(672, 57);
    ASSERT_TRUE(bar.naming);
    bar.typed.clear();
    auto type = [&](char32_t c) { instance->Dispatch(effEditKeyDown, static_cast<VstInt32>(c), 0, nullptr, 0); };
    for (char32_t c : std::u32string(U"Gr\u00fc\u00dfe \u0141\u0151")) type(c);
    EXPECT_EQ(bar.typed, "Gr\u00fc\u00dfe \u0141\u0151");
    EXPECT_EQ(bar.status, "");
    for (char32_t c : {char32_t{0x6F22}, char32_t{0x1F3B8}}) {
        type(c);
        EXPECT_EQ(bar.typed, "Gr\u00fc\u00dfe \u0141\u0151");
        EXPECT_EQ(bar.status, "cannot type '" + instance.effect->CharacterText(c) + "': the panel's font has no such letter");
    }
    for (char32_t c : {char32_t{0x7}, char32_t{0x85}, char32_t{0xD800}, char32_t{0x110000}}) type(c);  // no text
    EXPECT_EQ(bar.typed, "Gr\u00fc\u00dfe \u0141\u0151");
    for (int i = 0; i < 20; ++i) type(0xFC);  // two bytes each after 12: no letter cut at the 27th byte
    EXPECT_EQ(bar.typed.size(), 26u);
    EXPECT_EQ(bar.typed.back(), '\xbc');
}

}  // namespace
