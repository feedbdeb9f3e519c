#include "effect/sample_chain.h"

#include <cmath>

#include "runtime/conventions.h"

namespace {

using namespace chain_constants;

void ClearChannel(ChannelState& s) noexcept { s = ChannelState{}; }

// One base-rate sample through High's levels from level `level` inward
// (levels in all), the waveshaper innermost: up, both sub-samples in time
// order through what the level wraps, down.
template <class Shape>
double RunSteep(ChannelState& s, int level, int levels, double x, Shape shape) noexcept {
    double up[2], processed[2], out;
    SteepInterpolate(s.steep[level], kSteepDesigns[level], &x, up, 1);
    for (int i = 0; i < 2; ++i)
        processed[i] = level + 1 < levels ? RunSteep(s, level + 1, levels, up[i], shape) : shape(up[i]);
    SteepDecimate(s.steep[level], kSteepDesigns[level], processed, &out, 1);
    return out;
}

}  // namespace

void ClearOversampling(ChannelState& s) noexcept {
    s.level_a = s.level_b = s.level_c = HalfbandLevel{};
    for (SteepLevel& level : s.steep) level = SteepLevel{};
}

int StandardLevels(double os_index) noexcept {
    return IsEqual(os_index, 0) ? 0 : IsEqual(os_index, 1) ? 1 : IsEqual(os_index, 2) ? 2 : 3;
}

int HighLevels(double os_index) noexcept {
    const int levels = StandardLevels(os_index);
    return levels == 3 ? 4 : levels;
}

double shape_stages(const Coefficients& k, double x, double& lp_state) noexcept {
    double stage = 0;
    RepeatCount(k.stage_count, [&] {
        // Parabolic sine: 4/pi and 4/pi^2; follows sin(x drive) up to pi.
        double driven = x * k.drive;
        double e = driven * (kSineLinear - std::fabs(driven) * kSineSquare);
        x = x + (e + (std::fabs(e) * e - e) * kShapeSquareShare);
        if (IsEqual(stage, k.lp_stage)) {
            lp_state = (x - lp_state) * k.lp_coef + lp_state;
            x = lp_state;
        }
        stage = stage + 1;
    });
    return x;
}

double gate_step(const GateCoefficients& k, ChannelState& s, double h) noexcept {
    // Open: count the frames below the closing level, closing at the hold.
    // Closed: open at the opening level; the count stays 0.
    const double a = std::fabs(h);
    const bool was_open = s.gate_open != 0;
    s.gate_held = was_open && !(a >= k.gate_close) ? s.gate_held + 1 : 0.0;
    const bool open = was_open ? s.gate_held < k.gate_hold : a >= k.gate_open;
    s.gate_open = open ? 1.0 : 0.0;
    s.gate_gain = s.gate_gain * (open ? k.gate_attack : k.gate_fall) + (open ? k.gate_attack_bias : k.gate_fall_bias);
    return s.gate_gain;
}

double process_channel(const Coefficients& k, ChannelState& s, double x) noexcept {
    if (!std::isfinite(x)) x = 0;

    double h = k.hp_b0 * x + k.hp_b1 * s.hp_x1 + k.hp_b2 * s.hp_x2 - k.hp_a1 * s.hp_y1 - k.hp_a2 * s.hp_y2;
    s.hp_x2 = s.hp_x1;
    s.hp_x1 = x;
    s.hp_y2 = s.hp_y1;
    s.hp_y1 = h;
    const bool gated = k.gate_on != 0;
    const double gate = gated ? gate_step(k, s, h) : 1.0;

    auto shape = [&](double v) { return shape_stages(k, v, s.lp_state); };
    auto levelA = [&](double v) { return RunHalfband(s.level_a, v, shape); };
    auto levelB = [&](double v) { return RunHalfband(s.level_b, v, levelA); };
    double w;
    if (IsEqual(k.os_index, 0))
        w = shape(h);
    else if (!IsEqual(k.high_quality, 0))
        w = RunSteep(s, 0, HighLevels(k.os_index), h, shape);
    else if (IsEqual(k.os_index, 1))
        w = levelA(h);
    else if (IsEqual(k.os_index, 2))
        w = levelB(h);
    else
        w = RunHalfband(s.level_c, h, levelB);

    if (gated) w = w * gate;
    double v = w + kDenormalGuard;  // keeps the tone stack's memories clear of denormals
    double t = k.tone_b0 * v + k.tone_b1 * s.tone_x1 + k.tone_b2 * s.tone_x2 + k.tone_b3 * s.tone_x3 -
               k.tone_a1 * s.tone_y1 - k.tone_a2 * s.tone_y2 - k.tone_a3 * s.tone_y3;
    s.tone_x3 = s.tone_x2;
    s.tone_x2 = s.tone_x1;
    s.tone_x1 = v;
    s.tone_y3 = s.tone_y2;
    s.tone_y2 = s.tone_y1;
    s.tone_y1 = t;

    if (!std::isfinite(t)) {
        ClearChannel(s);
        return 0;
    }
    return t;
}

double clip_output(double y) noexcept { return Max(Min(y, kClipLimit), -kClipLimit); }

void process_frame(const Coefficients& k, double gain, ChannelState& left_state, ChannelState& right_state,
                   double& left, double& right, bool clipped) noexcept {
    double yl = process_channel(k, left_state, left) * gain;
    double yr = !IsEqual(k.stereo_on, 0) ? process_channel(k, right_state, right) * gain : yl;
    left = clipped ? clip_output(yl) : yl;
    right = clipped ? clip_output(yr) : yr;
}
