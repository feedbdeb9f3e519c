// The editor's rig page driven as a user drives it: the page button in the
// header, its controls operated as the amp's, its meters and the mute lamp
// drawn from what the audio thread copied to the taps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "unit/rig_page_fixture.h"

namespace {

using namespace rig_page_testing;

TEST_F(RigPage, TheButtonTurnsToTheRigAndBackAndTheEditorKeepsThePage) {
    const presets::State state = instance.effect->current_state();
    EXPECT_EQ(Pixel(kFaceplate[0], kFaceplate[1]), kSkinColour);
    EXPECT_EQ(instance.effect->frame_rate, 1);
    TurnPage();
    EXPECT_EQ(Pixel(kFaceplate[0], kFaceplate[1]), kRigColour);
    EXPECT_EQ(instance.effect->frame_rate, TZandrelEffect::kRigFrameRate);  // the meters and the tuner move
    // The amp's controls are not there: a drag where HP CUT was moves nothing.
    instance->ClearRequests();
    Press(140, 220);
    Move(240, 220);
    Release(240, 220);
    EXPECT_EQ(Slider(kCutoffSlider), 50);
    EXPECT_TRUE(Heard().empty());

    instance->Dispatch(effEditClose);
    OpenEditor();
    Pass();
    EXPECT_EQ(Pixel(kFaceplate[0], kFaceplate[1]), kRigColour) << "reopened on the rig";
    EXPECT_TRUE(instance.effect->current_state() == state) << "the page is not a setting";

    TurnPage();
    EXPECT_EQ(Pixel(kFaceplate[0], kFaceplate[1]), kSkinColour);
    now_ms += 5000;
    Pass();
    EXPECT_EQ(instance.effect->frame_rate, 1);
}

// Each rig control, pressed and dragged 25 pixels right (or left) as a knob
// is, or pressed as a switch or a selector's box is, reaches its parameter,
// and the host hears begin, value and end.
TEST_F(RigPage, AGestureOnEachRigControlReachesItsParameter) {
    TurnPage();
    const struct {
        int index;  // into kControls, the host parameter
        double x, y;
        double expected;
        const char* readout;
        double drag = 25;  // a knob's, in panel pixels
    } cases[] = {
        {11, 60, 220, 5, "INPUT 5.00 dB"},             // 25 x 48 / 250, on the 0.5 grid
        {12, 180, 220, -86, "GATE -86.00 dB"},         // from Off: 25 x 97 / 250, truncated
        {13, 240, 220, 350, "RELEASE 350.00 ms"},      // 150 + 198, on the 10 ms grid
        {14, 466, 210, 1, "MUTE On"},
        {10, 542, 210, 1, "QUALITY High"},
        {9, 614, 195, 0, "OS Off"},                    // the top box
        {9, 614, 214, 1, "OS 2x"},
        {9, 614, 252, 3, "OS 8x"},
        {16, 76, 98, 90, "CAB MIX 90.00 %", -25},      // from 100: 25 x 100 / 250 down
        {17, 140, 98, 5, "CAB LEVEL 5.00 dB"},         // 25 x 48 / 250, on the 0.5 grid
        {18, 206, 98, 0, "NORMALIZE Off"},             // from On
    };
    for (const auto& c : cases) {
        const Control& control = kControls[static_cast<std::size_t>(c.index)];
        instance->ClearRequests();
        Press(c.x, c.y);
        const double drag = control.widget == Widget::kKnob ? c.drag : 0;
        if (drag != 0) Move(c.x + drag, c.y);
        Release(c.x + drag, c.y);
        EXPECT_DOUBLE_EQ(Slider(control.slider), c.expected) << control.name;
        const std::vector<std::string> heard = Heard();
        const std::string i = std::to_string(c.index);
        ASSERT_GE(heard.size(), 3u) << control.name;
        EXPECT_EQ(heard.front(), "b" + i);
        EXPECT_EQ(heard[heard.size() - 2].substr(0, i.size() + 2), "a" + i + "=");
        EXPECT_EQ(heard.back(), "e" + i);
        EXPECT_EQ(instance.effect->readout_text(c.index), c.readout);
        EXPECT_EQ(instance.effect->panel.readout_control, c.index);
    }
}

// The wheel, a right click and a double click do on the rig what they do
// on the amp.
TEST_F(RigPage, TheWheelAndTheResetsWorkOnTheRigControls) {
    TurnPage();
    SetSlider(kOversampleSlider, 3);
    SetSlider(kGateThresholdSlider, -40);
    SetSlider(kInputSlider, 6);
    SetSlider(kQualitySlider, 1);
    frame->platformWheel(CPoint{614, 220}, -1, 0);
    Pass();
    EXPECT_EQ(Slider(kOversampleSlider), 2);
    frame->platformWheel(CPoint{614, 220}, 5, 0);
    Pass();
    EXPECT_EQ(Slider(kOversampleSlider), 3);  // no further than 8x
    frame->platformWheel(CPoint{180, 220}, -2, 0);
    Pass();
    EXPECT_EQ(Slider(kGateThresholdSlider), -42);
    Click(180, 220, kRButton);
    EXPECT_EQ(Slider(kGateThresholdSlider), kGateOff);
    EXPECT_EQ(instance.effect->readout_text(12), "GATE Off");
    Click(60, 220);
    Click(60, 220, kLButton | kDoubleClick);
    EXPECT_EQ(Slider(kInputSlider), 0);
    Click(542, 210);  // High to Standard, then the double click's default: Standard
    Click(542, 210, kLButton | kDoubleClick);
    EXPECT_EQ(Slider(kQualitySlider), 0);
}

// The input meter reads the input tap: after a tone of -6 dBFS peak its bar
// reaches the nominal mark (a quarter down the well) and no higher; the
// mute's lamp lights with the mute.
TEST_F(RigPage, TheMeterShowsWhatPassedAndTheLampTheMute) {
    TurnPage();
    const PanelRect& well = rig_layout::kInputMeter;
    const int x = static_cast<int>(well.left + well.right) / 2;
    const int below = static_cast<int>(well.top + (well.bottom - well.top) * 0.3);
    const int above = static_cast<int>(well.top + (well.bottom - well.top) * 0.2);
    const std::uint32_t empty = Pixel(x, below);
    EXPECT_EQ(Pixel(x, above), empty);
    Play(0.5, 4800);
    Pass();
    EXPECT_NE(Pixel(x, below), empty);
    EXPECT_EQ(Pixel(x, above), empty);
    now_ms += 5000;  // silence since: the bar and its hold have fallen away
    Pass();
    EXPECT_EQ(Pixel(x, below), empty);

    const int lamp[2] = {static_cast<int>(rig_layout::kMuteLampX), static_cast<int>(rig_layout::kMuteLampY)};
    EXPECT_EQ(Pixel(lamp[0], lamp[1] + 2), kRigColour);
    Click(466, 210);
    EXPECT_EQ(Slider(kTunerMuteSlider), 1);
    EXPECT_NE(Pixel(lamp[0], lamp[1] + 2), kRigColour);
}

// The tuner's needle: at the centre for a tone in tune, a fifth of the
// bar's half right of it for one 20 cents sharp, none without a reading.
// Its cents bar spans x 304..424 with the centre at 364; the needle
// reaches above the bar, to y 220.
TEST_F(RigPage, TheTunersNeedleStandsAtTheTonesCents) {
    TurnPage();
    const int above_bar = 221, centre = 364, sharp_20 = 364 + 24, flat_20 = 364 - 24;
    const struct {
        double hertz;
        bool centre, sharp;
    } cases[] = {{0, false, false}, {110, true, false}, {110 * std::pow(2.0, 20.0 / 1200), false, true}};
    for (const auto& c : cases) {
        Play(c.hertz > 0 ? 0.5 : 0, 9600, c.hertz > 0 ? c.hertz : 1000);
        Pass();
        EXPECT_EQ(Pixel(centre, above_bar) != kRigColour, c.centre) << c.hertz;
        EXPECT_EQ(Pixel(sharp_20, above_bar) != kRigColour, c.sharp) << c.hertz;
        EXPECT_EQ(Pixel(flat_20, above_bar), kRigColour) << c.hertz;
        now_ms += 1000;  // past the tuner's hold of its last reading
    }
}

}  // namespace
