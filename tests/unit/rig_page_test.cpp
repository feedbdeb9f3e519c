// The editor's rig page driven as a user drives it: the page button in the
// header, its controls operated as the amp's, its meters and the mute lamp
// drawn from what the audio thread copied to the taps.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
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

std::uint32_t now_ms = 0;
std::uint32_t TestClock() { return now_ms; }

constexpr double kPageButton[2] = {672, 91};
constexpr int kFaceplate[2] = {30, 200};  // clear of every control on both pages

struct RigPage : ::testing::Test {
    void SetUp() override {
        RegisterTestPanelImages();
        previous = CurrentWindowBackendFactory();
        SetWindowBackendFactory(&CreateHeadlessWindowBackend);
        instance->Open();
        instance->SetSampleRate(48000.0f);
        instance->Resume();
        OpenEditor();
        now_ms = 100000;
        instance.effect->clock_ms = &TestClock;
        Pass();
    }
    void TearDown() override { SetWindowBackendFactory(previous); }

    void OpenEditor() {
        ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(1)), 1);
        frame = static_cast<CHostexEditor*>(instance.wrapper->getEditor())->getFrame();
    }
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
    void Click(double x, double y, std::int32_t buttons = kLButton) {
        Press(x, y, buttons);
        Release(x, y);
    }
    void TurnPage() { Click(kPageButton[0], kPageButton[1]); }
    double Slider(int slot) { return instance.effect->slider_values[slot].load(); }
    void SetSlider(int slot, double v) { instance.effect->slider_values[slot] = v; }
    std::uint32_t Pixel(int x, int y) { return frame->canvas().at(x, y) & 0xFFFFFFu; }
    // What the host heard since the last call: "b3" begin edit of parameter
    // 3, "a3=0.5" automate with a value, "e3" end edit.
    std::vector<std::string> Heard() {
        std::vector<std::string> v;
        for (const host::HostRequest& r : instance->Requests()) {
            if (r.opcode == audioMasterBeginEdit) v.push_back("b" + std::to_string(r.index));
            if (r.opcode == audioMasterEndEdit) v.push_back("e" + std::to_string(r.index));
            if (r.opcode == audioMasterAutomate) {
                char text[32];
                std::snprintf(text, sizeof text, "a%d=%g", r.index, static_cast<double>(r.opt));
                v.push_back(text);
            }
        }
        instance->ClearRequests();
        return v;
    }
    // Blocks of a tone of that peak (1 kHz unless told) through the audio
    // path.
    void Play(double peak, int frames, double hertz = 1000) {
        std::vector<double> l(480), r(480);
        for (int done = 0; done < frames; done += 480) {
            for (int i = 0; i < 480; ++i)
                l[i] = r[i] = peak * std::sin(2 * std::numbers::pi * hertz * (done + i) / 48000.0);
            double* io[2] = {l.data(), r.data()};
            instance->ProcessDoubleReplacing(io, io, 480);
        }
    }

    WindowBackendFactory previous = nullptr;
    Instance<TZandrelEffect> instance;
    CFrame* frame = nullptr;
};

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

// Each rig control, pressed and dragged 25 pixels right as a knob is, or
// pressed as a switch or a selector's box is, reaches its parameter, and
// the host hears begin, value and end.
TEST_F(RigPage, AGestureOnEachRigControlReachesItsParameter) {
    TurnPage();
    const struct {
        int index;  // into kControls, the host parameter
        double x, y;
        double expected;
        const char* readout;
    } cases[] = {
        {11, 60, 220, 5, "INPUT 5.00 dB"},             // 25 x 48 / 250, on the 0.5 grid
        {12, 180, 220, -86, "GATE -86.00 dB"},         // from Off: 25 x 97 / 250, truncated
        {13, 240, 220, 350, "RELEASE 350.00 ms"},      // 150 + 198, on the 10 ms grid
        {14, 466, 210, 1, "MUTE On"},
        {10, 542, 210, 1, "QUALITY High"},
        {9, 614, 195, 0, "OS Off"},                    // the top box
        {9, 614, 214, 1, "OS 2x"},
        {9, 614, 252, 3, "OS 8x"},
    };
    for (const auto& c : cases) {
        const Control& control = kControls[static_cast<std::size_t>(c.index)];
        instance->ClearRequests();
        Press(c.x, c.y);
        if (control.widget == Widget::kKnob) Move(c.x + 25, c.y);
        Release(c.x + (control.widget == Widget::kKnob ? 25 : 0), c.y);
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
