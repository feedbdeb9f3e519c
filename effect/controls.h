// The preamp's controls, each fact written once: the constructor declares
// the sliders from this table, and the front panel places and operates its
// knobs and its switch from it.
#pragma once

#include <array>

// Slider numbers: the index into the runtime's slider values, and what the
// saved state addresses. The numbering has gaps; host parameter i is the
// i-th entry of kControls.
enum Slider : int {
    kCutoffSlider = 1,
    kResonanceSlider = 2,
    kGainSlider = 3,
    kStagesSlider = 4,
    kStereoSlider = 5,
    kBassSlider = 11,
    kMiddleSlider = 13,
    kTrebleSlider = 15,
    kOutputSlider = 16,
    kOversampleSlider = 20,
    kQualitySlider = 21,
    kInputSlider = 22,
    kGateThresholdSlider = 23,
    kGateReleaseSlider = 24,
    kTunerMuteSlider = 25,
    kCabinetSlider = 26,
    kCabinetMixSlider = 27,
    kCabinetLevelSlider = 28,
    kCabinetNormalizeSlider = 29,
};

// The panel's images: the runtime's image slots, which are also the module's
// embedded image numbers, and the files looked for next to the module when
// an image is not embedded.
enum PanelImage : int { kSkinImage = 0, kKnobImage = 1, kSwitchImage = 2, kRigImage = 3 };
constexpr const char* kPanelImageFiles[4] = {"res\\skin2.png", "res\\knob2.png", "res\\switch.png",
                                             "res\\rig.png"};

// A knob, a two-way toggle, or a row of boxes, one per value of an
// enumerated slider, the one in use lit.
enum class Widget { kNone, kKnob, kSwitch, kSelector };

// The editor's pages: the amp (the front panel) and the player's rig.
enum Page : int { kAmpPage = 0, kRigPage = 1 };

// A rectangle on the panel, in its 736 x 312 pixels: left and top inside,
// right and bottom outside.
struct PanelRect {
    double left = 0, top = 0, right = 0, bottom = 0;

    constexpr bool contains(double x, double y) const { return left <= x && x < right && top <= y && y < bottom; }
};

struct Control {
    int slider;
    const char* name;  // as hosts list it
    // The LV2 port symbol, which sessions save the value under: letters,
    // digits and '_', not beginning with a digit, unique, never changed.
    const char* symbol;
    const char* short_name;  // as the panel and the readout name it
    double default_value, minimum, maximum;
    double host_step;  // the grid host values snap to
    const char* label;  // the unit hosts show
    std::array<const char*, 8> names;  // value texts of an enumerated slider, in order; null past the last
    // On the panel: the widget, its rectangle, and the grid a drag snaps to
    // (coarser than the host's for the cutoff, the resonance and the gain).
    Widget widget;
    PanelRect rect;
    double panel_step;
    // A setting of the player's rig rather than of a sound: loading a preset
    // keeps it as it is (a state restore still sets it).
    bool rig = false;
    // 0 for the design's controls; 1 and up for each set of controls added
    // since, which a saved state holds as their difference from the default
    // (effect/state_slots.h).
    int since = 0;
    // Shown at the minimum, which means the control is off (the gate's
    // threshold); null for a control without an off position.
    const char* off_text = nullptr;
    // The editor page the widget is on.
    int page = kAmpPage;
    // A setting of the cabinet stage: loading a preset that carries no
    // cabinet keeps it as it is, as it keeps the rig.
    bool cabinet = false;
};

// Whether loading a preset keeps the control as it is: the rig's, and the
// cabinet's (a preset that carries a cabinet of its own sets those).
constexpr bool KeptByPresets(const Control& c) { return c.rig || c.cabinet; }

// The gate threshold's off position, one step below its lowest threshold
// of -96 dBFS.
inline constexpr double kGateOff = -97;

namespace control_layout {
constexpr double kKnobTop = 184, kKnobBottom = 264, kKnobWidth = 64;
constexpr PanelRect Knob(double left) { return {left, kKnobTop, left + kKnobWidth, kKnobBottom}; }
}  // namespace control_layout

// The rig page's faceplate, left to right: the input with its meter, the
// gate, the tuner with its mute, the engine's Quality and Oversample, the
// output meter. Knobs sit in the amp's knob row.
namespace rig_layout {
constexpr PanelRect kTunerMute = {440, 184, 492, 252};
constexpr PanelRect kQuality = {516, 184, 568, 252};
constexpr PanelRect kOversample = {596, 186, 632, 262};  // four boxes, Off at the top
// Not controls: the meters' wells (the bar fills from the bottom) and the
// tuner's window, and the lamp that shows the tuner's mute on.
constexpr PanelRect kInputMeter = {112, 186, 122, 262};
constexpr PanelRect kOutputMeter = {660, 186, 670, 262};
constexpr PanelRect kTuner = {292, 170, 436, 264};
constexpr double kMuteLampX = 466, kMuteLampY = 256, kMuteLampRadius = 4;
// The cabinet's plate in the grille, left of the preset bar: the list of
// cabinets on top (effect/cabinet_bar.h), under it Mix and Level, knobs in
// a row of their own, and the Normalize switch.
constexpr PanelRect kCabinetPlate = {24, 20, 306, 130};
constexpr PanelRect kCabinetMix = {44, 66, 108, 130};
constexpr PanelRect kCabinetLevel = {108, 66, 172, 130};
constexpr PanelRect kCabinetNormalize = {180, 64, 232, 132};
}  // namespace rig_layout

// In host order; a new control goes at the end, with a slot of its own. "Midddle", with three d's, is the name hosts have always
// listed for the middle control; sessions and automation lanes refer to it,
// so it stays.
inline constexpr auto kControls = std::to_array<Control>({
    {kCutoffSlider, "Input HP Cutoff", "hp_cutoff", "HP CUT", 50, 0, 100, 0.00001, "", {}, Widget::kKnob,
     control_layout::Knob(104), 1},
    {kResonanceSlider, "Input HP Resonance", "hp_resonance", "HP RES", 0, -16, 16, 0.00001, "dB", {}, Widget::kKnob,
     control_layout::Knob(168), 0.5},
    {kGainSlider, "Gain", "gain", "GAIN", 1, 0.1, 1, 0.001, "", {}, Widget::kKnob, control_layout::Knob(232), 0.01},
    {kStagesSlider, "Stages", "stages", "STAGES", 9, 5, 10, 1, "", {}, Widget::kKnob, control_layout::Knob(296), 1},
    {kStereoSlider, "Stereo", "stereo", "ST", 1, 0, 1, 1, "", {"ON", "OFF"}, Widget::kSwitch, {616, 184, 668, 252}, 1},
    {kBassSlider, "Bass", "bass", "BASS", 0.5, 0, 1, 0.01, "", {}, Widget::kKnob, control_layout::Knob(360), 0.01},
    {kMiddleSlider, "Midddle", "middle", "MIDDLE", 0.5, 0, 1, 0.01, "", {}, Widget::kKnob, control_layout::Knob(424),
     0.01},
    {kTrebleSlider, "Treble", "treble", "TREBLE", 0.5, 0, 1, 0.01, "", {}, Widget::kKnob, control_layout::Knob(488),
     0.01},
    {kOutputSlider, "Output", "output", "OUTPUT", 0, -24, 24, 0.5, "dB", {}, Widget::kKnob, control_layout::Knob(552),
     0.5},
    {kOversampleSlider, "Oversample", "oversample", "OS", 3, 0, 3, 1, "", {"Off", "2x", "4x", "8x"},
     Widget::kSelector, rig_layout::kOversample, 1, true, 0, nullptr, kRigPage},
    {kQualitySlider, "Quality", "quality", "QUALITY", 0, 0, 1, 1, "", {"Standard", "High"}, Widget::kSwitch,
     rig_layout::kQuality, 1, true, 0, nullptr, kRigPage},
    // The rig: the level into the chain, the noise gate, the tuner's mute.
    {kInputSlider, "Input", "input", "INPUT", 0, -24, 24, 0.5, "dB", {}, Widget::kKnob, control_layout::Knob(40), 0.5,
     true, 1, nullptr, kRigPage},
    {kGateThresholdSlider, "Gate Threshold", "gate_threshold", "GATE", kGateOff, kGateOff, 0, 1, "dB", {},
     Widget::kKnob, control_layout::Knob(156), 1, true, 1, "Off", kRigPage},
    {kGateReleaseSlider, "Gate Release", "gate_release", "RELEASE", 150, 20, 2000, 1, "ms", {}, Widget::kKnob,
     control_layout::Knob(220), 10, true, 1, nullptr, kRigPage},
    {kTunerMuteSlider, "Tuner Mute", "tuner_mute", "MUTE", 0, 0, 1, 1, "", {"Off", "On"}, Widget::kSwitch,
     rig_layout::kTunerMute, 1, true, 1, nullptr, kRigPage},
    // The cabinet after the output level: which (the built-in cabinets in
    // the order of their table, effect/cabinet/builtin_cabinets.h), its
    // share of the output, its level, and whether the player's own IR is
    // brought to the built-ins' loudness.
    {kCabinetSlider, "Cabinet", "cabinet", "CABINET", 0, 0, 5, 1, "",
     {"Off", "1x12 Open Back", "2x12 Combo", "4x12 Closed", "Small Combo", "User"}, Widget::kNone, {}, 1, false, 2,
     nullptr, kRigPage, true},
    {kCabinetMixSlider, "Cabinet Mix", "cabinet_mix", "CAB MIX", 100, 0, 100, 0.1, "%", {}, Widget::kKnob,
     rig_layout::kCabinetMix, 1, false, 2, nullptr, kRigPage, true},
    {kCabinetLevelSlider, "Cabinet Level", "cabinet_level", "CAB LEVEL", 0, -24, 24, 0.1, "dB", {}, Widget::kKnob,
     rig_layout::kCabinetLevel, 0.5, false, 2, nullptr, kRigPage, true},
    {kCabinetNormalizeSlider, "Cabinet Normalize", "cabinet_normalize", "NORMALIZE", 1, 0, 1, 1, "", {"Off", "On"},
     Widget::kSwitch, rig_layout::kCabinetNormalize, 1, false, 2, nullptr, kRigPage, true},
});


// The order the panel operates and draws its controls in: the knobs left
// to right, then the switch. Indexes into kControls.
inline constexpr std::array<int, 9> kPanelOrder = {0, 1, 2, 3, 5, 6, 7, 8, 4};
// The same for the rig page: Input, the gate's two knobs, the mute,
// Quality, Oversample, then the cabinet's Mix, Level and Normalize (the
// Cabinet itself is chosen from its list, effect/panel_cabinet.cpp).
inline constexpr std::array<int, 9> kRigOrder = {11, 12, 13, 14, 10, 9, 16, 17, 18};

namespace control_layout {
// Each control with a widget is in the order of its page once, and no
// other control is in either.
template <std::size_t N>
constexpr int Count(const std::array<int, N>& order, int index) {
    int n = 0;
    for (int i : order) n += i == index;
    return n;
}
constexpr bool OrdersFollowPages() {
    for (int i = 0; i < static_cast<int>(kControls.size()); ++i) {
        const Control& c = kControls[static_cast<std::size_t>(i)];
        const int on_amp = Count(kPanelOrder, i), on_rig = Count(kRigOrder, i);
        if (c.widget == Widget::kNone ? on_amp + on_rig != 0
                                      : on_amp != (c.page == kAmpPage) || on_rig != (c.page == kRigPage))
            return false;
    }
    return true;
}
static_assert(OrdersFollowPages());
}  // namespace control_layout
