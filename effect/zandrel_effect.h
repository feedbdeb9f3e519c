// The guitar preamp: identity, ten sliders, coefficients, the sample chain
// and the saved state, as sections over the runtime.
#pragma once

#include "effect/coefficients.h"
#include "effect/panel_state.h"
#include "effect/sample_chain.h"
#include "runtime/handover.h"
#include "runtime/zandrel.h"

class TZandrelEffect : public TZandrel {
public:
    TZandrelEffect();

    void Reset() override;
    void OnInit() override;
    void OnSlider() override;
    void OnBlock() override;
    void OnSample() override;
    bool OnSampleRun(double* left, double* right, std::int32_t frames) override;
    void OnSerialize() override;
    // [ui thread, inside a paint] The front panel.
    void OnGfx() override;

    // [any thread] Derives a complete coefficient set from the sliders and
    // hands it to the audio thread, which adopts it (and clears the high-pass
    // and tone-stack memories) at the start of its next processing call.
    void update_coefficients();

    // [ui thread, inside a paint] The background, then every control in
    // panel order, each drawn after its press handling and before its drag.
    void draw_panel();
    // One film-strip frame, centred in the rectangle, chosen by position 0..1.
    void draw_frame(double slot, double position, double left, double top, double right, double bottom);
    // One knob: grab, right-click reset, draw, drag.
    void knob_control(double default_value, double minimum, double maximum, double step, double left, double top,
                      double right, double bottom, double& drag_flag, double& drag_start, Shared<double>& value);

    PanelState panel;

    // [audio thread] The set the sample chain runs on.
    const Coefficients& ActiveCoefficients() const { return active_; }
    const ChannelState& Channel(int c) const { return c == 0 ? left_ : right_; }

    // Constants of the initialisation section; zero until it runs.
    Shared<double> tone_c1, tone_c2, tone_c3, tone_r1, tone_r2, tone_r3, tone_r4;
    Shared<double> bass_taper, db_divisor;
    Shared<double> latency_table;  // memory index of the latency table
    Shared<double> os_index_prev;

private:
    CoefficientInputs GatherInputs() const;

    Handover<Coefficients> handover_;
    // Audio thread only.
    Coefficients active_;
    ChannelState left_, right_;
};
