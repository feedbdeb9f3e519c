// The preamp's per-channel chain, written sample by sample as the plain,
// readable reference: input high-pass, oversampled waveshaper cascade, tone
// stack. All arithmetic is double precision.
#pragma once

#include "effect/chain_constants.h"
#include "effect/coefficients.h"
#include "effect/steep_filters.h"

// One 2x oversampling level: a seven-tap half-band interpolator and the
// matching decimator in polyphase form.
struct HalfbandLevel {
    double in1 = 0, in2 = 0, in3 = 0;  // scaled inputs, newest first
    double q1 = 0, q2 = 0, q3 = 0;     // processed Q-phase values, newest first
    double p1 = 0;                     // last processed P-phase value
};

struct ChannelState {
    double hp_x1 = 0, hp_x2 = 0, hp_y1 = 0, hp_y2 = 0;
    double lp_state = 0;
    HalfbandLevel level_a, level_b, level_c;  // a feeds the waveshaper; b wraps a; c wraps b
    SteepLevel steep[kSteepLevels];          // High quality's levels, outermost first
    double tone_x1 = 0, tone_x2 = 0, tone_x3 = 0;
    double tone_y1 = 0, tone_y2 = 0, tone_y3 = 0;
    // The noise gate (GateCoefficients): its gain, whether it is open (1) or
    // closed (0), and the frames it has stayed below its closing level. It
    // starts closed at the floor: nothing has been heard yet. All doubles,
    // so the state has no padding.
    double gate_gain = kGateFloor, gate_open = 0, gate_held = 0;

    // The memories cleared where the signal starts over (resume, a new sample
    // rate): the high-pass, the tone stack and the gate. The waveshaper's
    // low-pass and the oversampling levels go on.
    void ClearForSignalStart() noexcept {
        hp_x1 = hp_x2 = hp_y1 = hp_y2 = 0;
        tone_x1 = tone_x2 = tone_x3 = tone_y1 = tone_y2 = tone_y3 = 0;
        gate_gain = kGateFloor;
        gate_open = gate_held = 0;
    }
};

// One sample through a half-band level around an inner processing (the next
// level inward, or the waveshaper); returns one sample at the level's rate.
template <class Inner>
double RunHalfband(HalfbandLevel& h, double x, Inner inner) noexcept {
    using namespace chain_constants;
    double u0 = x * kHalfbandInputScale;
    double p = (h.in1 + h.in2) * kTapInner + (u0 + h.in3) * kTapOuter;  // half-way between the previous inputs
    double q = h.in1 * kTapCentre;                                     // the previous input itself
    h.in3 = h.in2;
    h.in2 = h.in1;
    h.in1 = u0;
    double pOut = inner(p);  // P precedes Q in time
    double qOut = inner(q);
    double out = (qOut + h.q3) * kTapOuter + (h.q1 + h.q2) * kTapInner + h.p1 * kTapCentre;
    h.q3 = h.q2;
    h.q2 = h.q1;
    h.q1 = qOut;
    h.p1 = pOut;
    return out;
}

// Clears the oversampling levels' memories, Standard's and High's: where
// the quality changes, the levels taken up start from silence rather than
// from what they last heard.
void ClearOversampling(ChannelState& s) noexcept;

// The levels around the waveshaper for an Oversample setting (os_index as
// the chain reads it, with the tolerant test): Standard's one per doubling,
// 0 to 3; High's the same but at 8x one more, so that the waveshaper runs
// at 16x there.
int StandardLevels(double os_index) noexcept;
int HighLevels(double os_index) noexcept;

// The waveshaper cascade for one sample at the current rate.
double shape_stages(const Coefficients& k, double x, double& lp_state) noexcept;

// The gate's gain for a frame whose high-passed input is h; the gate's
// memories move on by one frame.
double gate_step(const GateCoefficients& k, ChannelState& s, double h) noexcept;

// One channel from input sample to tone-stack output (before the output
// gain), the gate's gain applied to the waveshaper's output when the gate
// is on. A non-finite input counts as silence; a chain that runs away to a
// non-finite value clears the channel's memories and gives 0.
double process_channel(const Coefficients& k, ChannelState& s, double x) noexcept;

// The output stage: gain, then the hard clip at +-0.99 (a NaN clips to 0.99).
double clip_output(double y) noexcept;

// The sample section for one frame, in place: the left channel through the
// chain and, in stereo, the right one; then the output gain (the level the
// frame applies, k.out_gain once any glide is over) and clip. In mono the
// left result goes to both.
// Unclipped, the frame stops before the clip.
void process_frame(const Coefficients& k, double gain, ChannelState& left_state, ChannelState& right_state,
                   double& left, double& right, bool clipped = true) noexcept;
