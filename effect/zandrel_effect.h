// The guitar preamp: identity, ten sliders, coefficients, the sample chain
// and the saved state, as sections over the runtime.
#pragma once

#include <atomic>
#include <cstdint>

#include "effect/coefficients.h"
#include "effect/controls.h"
#include "effect/output_level.h"
#include "effect/panel_state.h"
#include "effect/sample_chain.h"
#include "runtime/handover.h"
#include "runtime/zandrel.h"

class TZandrelEffect : public TZandrel {
public:
    TZandrelEffect();

    void Reset() override;
    void Resume() override;
    void OnInit() override;
    void OnSlider() override;
    void OnBlock() override;
    void OnSample() override;
    bool ProcessSampleRun(double* left, double* right, std::int32_t frames) override;
    void OnSerialize() override;
    // [ui thread, inside a paint] The front panel.
    void OnGfx() override;

    // [any thread] Derives a complete coefficient set from the sliders and
    // hands it to the audio thread, which adopts it at the start of its next
    // processing call and goes on from the memories it has; a changed output
    // level glides. Only a set that starts the signal over (the first after
    // open or resume, or one at a new sample rate) clears the high-pass and
    // tone-stack memories and takes its level at once.
    void update_coefficients();

    // [ui thread, inside a paint] The background, then every control in
    // panel order, each drawn after its press handling and before its drag.
    void draw_panel();
    // One film-strip frame, centred in the rectangle, chosen by position 0..1.
    void draw_frame(double slot, double position, double left, double top, double right, double bottom);
    // What knobs and the switch share: a left press inside grabs the control
    // while no other holds the mouse, a right press inside restores its
    // default (even during another drag), and the first pass that sees the
    // left button up ends its drag. Every gesture is reported to the host as
    // an edit of the control's slider.
    void control_grab(const Control& control, double& drag_flag, double& drag_start, Shared<double>& value);
    // One knob: grab and reset, draw, then the drag from the press point.
    void knob_control(const Control& control, double& drag_flag, double& drag_start, Shared<double>& value);
    // The switch: grab and reset, draw, then a toggle in the pass of the press.
    void switch_control(const Control& control, double& drag_flag, double& drag_start, Shared<double>& value);

    PanelState panel;

    // The string literals the effect stores, by their place after the
    // runtime's first literal slot.
    enum Literal : int { kFontFaceLiteral = 0 };

    // [audio thread] The set the sample chain runs on, and its output level.
    const Coefficients& ActiveCoefficients() const { return active_.k; }
    const OutputLevel& Level() const { return level_; }
    const ChannelState& Channel(int c) const { return c == 0 ? left_ : right_; }

    // Constants of the initialisation section; zero until it runs.
    Shared<double> tone_c1, tone_c2, tone_c3, tone_r1, tone_r2, tone_r3, tone_r4;
    Shared<double> bass_taper, db_divisor;
    Shared<double> latency_table;  // memory index of the latency table
    Shared<double> os_index_prev;

private:
    CoefficientInputs GatherInputs() const;

    // A published set, with the count of signal starts (open and resume)
    // that had happened when it was derived.
    struct PublishedSet {
        Coefficients k;
        std::uint32_t starts = 0;
    };

    Handover<PublishedSet> handover_;
    std::atomic<std::uint32_t> starts_{0};
    // Audio thread only.
    PublishedSet active_;
    OutputLevel level_;
    ChannelState left_, right_;
};
