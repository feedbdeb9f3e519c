#include "effect/zandrel_effect.h"

#include "platform/vst/aeffect.h"

namespace {

constexpr int kPanelWidth = 736;
constexpr int kPanelHeight = 312;

}  // namespace

TZandrelEffect::TZandrelEffect() {
    effect_name = "Brumhold (Guitar Preamp)";
    product_name = "Brumhold";
    program_name = "Brumhold";
    vendor_name = "ostrik";
    vendor_version = 1000;
    unique_id = FourCharCode('K', 'Z', '4', '7');
    io_channels = 2;
    editor_width = kPanelWidth;
    editor_height = kPanelHeight;

    DeclareSlider(1, nullptr, 50, 0, 100, 0.00001, "", "", "Input HP Cutoff");
    DeclareSlider(2, nullptr, 0, -16, 16, 0.00001, "", "dB", "Input HP Resonance");
    DeclareSlider(3, nullptr, 1, 0.1, 1, 0.001, "", "", "Gain");
    DeclareSlider(4, nullptr, 9, 5, 10, 1, "", "", "Stages");
    DeclareSlider(5, nullptr, 1, 0, 1, 1, "", "", "Stereo");
    AppendSliderName("ON");
    AppendSliderName("OFF");
    DeclareSlider(11, nullptr, 0.5, 0, 1, 0.01, "", "", "Bass");
    DeclareSlider(13, nullptr, 0.5, 0, 1, 0.01, "", "", "Midddle");
    DeclareSlider(15, nullptr, 0.5, 0, 1, 0.01, "", "", "Treble");
    DeclareSlider(16, nullptr, 0, -24, 24, 0.5, "", "dB", "Output");
    DeclareSlider(20, nullptr, 3, 0, 3, 1, "", "", "Oversample");
    for (const char* name : {"Off", "2x", "4x", "8x"}) AppendSliderName(name);
}

void TZandrelEffect::Reset() {
    TZandrel::Reset();
    ClearEffectVariables();
    file_table[0] = "res\\skin2.png";
    file_table[1] = "res\\knob2.png";
    file_table[2] = "res\\switch.png";
    StoreLiterals({"Courier New"});
}
