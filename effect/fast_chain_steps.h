// The pieces the block chain's pipelines are built of, written once for a
// vector of FAST_CHAIN_LANES doubles: the waveshaper stage over vectors, the
// half-band interpolator and decimator over a run of samples, and the two
// base-rate recursions (input high-pass, tone stack) one frame at a time with
// their memories held in registers. Everything has internal linkage, so code
// built for one instruction set never stands in for another's. Every value
// is computed by the same operations in the same order as the plain chain.
#pragma once

#ifndef FAST_CHAIN_LANES
#error "define FAST_CHAIN_LANES before including the kernel"
#endif

#include "effect/fast_chain_plan.h"

namespace {

using fast_chain::ChainPlan;
using fast_chain::kChunkFrames;
using fast_chain::kGroup;
using fast_chain::kSpanFrames;
using fast_chain::SpanIo;

constexpr int kLanes = FAST_CHAIN_LANES;
constexpr int kVectorsPerGroup = kGroup / kLanes;
static_assert(kGroup % kLanes == 0, "a group is whole vectors");

typedef double Vec __attribute__((vector_size(FAST_CHAIN_LANES * 8)));
typedef long long Bits __attribute__((vector_size(FAST_CHAIN_LANES * 8)));

// The half-band kernel and input scale, as the plain chain has them.
constexpr double kTapOuter = -0.0228, kTapInner = 0.275, kTapCentre = 0.5;
constexpr double kInputScale = 1.98255352894528;

inline Vec Load(const double* p) noexcept {
    Vec v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(double* p, Vec v) noexcept { __builtin_memcpy(p, &v, sizeof v); }

// Clears the sign bit, which is what fabs does.
inline Vec Abs(Vec v) noexcept {
    Bits magnitude = Bits{} + 0x7fffffffffffffffLL;
    return reinterpret_cast<Vec>(reinterpret_cast<Bits>(v) & magnitude);
}

// One parabolic-sine stage.
inline Vec Shape(Vec x, double drive) noexcept {
    Vec driven = x * drive;
    Vec e = driven * (1.2732395447 - Abs(driven) * 0.4052847345);
    return x + (e + (Abs(e) * e - e) * 0.225);
}

// stages parabolic-sine stages over kVectorsPerGroup vectors side by side.
inline void ShapeGroup(double* p, long stages, double drive) noexcept {
    if (stages <= 0) return;
    Vec x[kVectorsPerGroup];
    for (int j = 0; j < kVectorsPerGroup; ++j) x[j] = Load(p + j * kLanes);
    for (long s = 0; s < stages; ++s)
        for (int j = 0; j < kVectorsPerGroup; ++j) x[j] = Shape(x[j], drive);
    for (int j = 0; j < kVectorsPerGroup; ++j) Store(p + j * kLanes, x[j]);
}

// Sub-samples the low-pass takes per step of the staged pipeline.
constexpr int kStep = 8;
constexpr int kStepVectors = kStep / kLanes;
static_assert(kStep % kLanes == 0 && kGroup % kStep == 0, "a step is whole vectors and groups whole steps");

// One parabolic-sine stage over the vectors of one step.
inline void ShapeStage(double* p, double drive) noexcept {
    for (int j = 0; j < kStepVectors; ++j) Store(p + j * kLanes, Shape(Load(p + j * kLanes), drive));
}

// The inter-stage low-pass over sub-samples i0..i1 - 1 of C channels, in
// place, the channels side by side.
template <int C>
inline void LowPassSubs(double* lp, double* const* buf, int i0, int i1, double coef) noexcept {
    for (int i = i0; i < i1; ++i)
        for (int c = 0; c < C; ++c) {
            lp[c] = (buf[c][i] - lp[c]) * coef + lp[c];
            buf[c][i] = lp[c];
        }
}

// The waveshaper stages of loop step s of a pipeline over steps 0..steps - 1
// of kStep sub-samples from buf[c]: while the low-pass runs through step s,
// stage st before it (of pre) advances step s + pre + 1 - st and stage st
// after it (of post) step s - 1 - st. Independent pieces of vector work,
// which hide under the recursions' latency.
template <int C>
inline void PipelineStages(double* const* buf, int s, int steps, int pre, int post, double drive) noexcept {
    const int lead = pre + 1;
    const int preFirst = s + lead - (steps - 1) > 0 ? s + lead - (steps - 1) : 0;
    const int preEnd = s + lead + 1 < pre ? s + lead + 1 : pre;
    for (int st = preFirst; st < preEnd; ++st)
        for (int c = 0; c < C; ++c) ShapeStage(buf[c] + (s + lead - st) * kStep, drive);
    const int postFirst = s - steps > 0 ? s - steps : 0;
    const int postEnd = s < post ? s : post;
    for (int st = postFirst; st < postEnd; ++st)
        for (int c = 0; c < C; ++c) ShapeStage(buf[c] + (s - 1 - st) * kStep, drive);
}

// Interpolator: count inputs to 2 count sub-samples, P then Q per input.
// The first outputs take the memories, the rest read the inputs directly
// (scaling each where it is used gives the same values), so no vector load
// waits on narrow stores just made.
void Interpolate(HalfbandLevel& h, const double* src, double* dst, int count) noexcept {
    auto u = [&](int i) { return i == 0 ? h.in3 : i == 1 ? h.in2 : i == 2 ? h.in1 : src[i - 3] * kInputScale; };
    const int head = count < 3 ? count : 3;
    for (int n = 0; n < head; ++n) {
        dst[2 * n] = (u(2 + n) + u(1 + n)) * kTapInner + (u(3 + n) + u(n)) * kTapOuter;
        dst[2 * n + 1] = u(2 + n) * kTapCentre;
    }
    for (int n = 3; n < count; ++n) {
        const double newer = src[n - 1] * kInputScale;
        dst[2 * n] = (newer + src[n - 2] * kInputScale) * kTapInner + (src[n] * kInputScale + src[n - 3] * kInputScale) * kTapOuter;
        dst[2 * n + 1] = newer * kTapCentre;
    }
    const double in1 = u(2 + count), in2 = u(1 + count), in3 = u(count);
    h.in1 = in1;
    h.in2 = in2;
    h.in3 = in3;
}

// Decimator: 2 count processed sub-samples at z to count outputs. The first
// outputs take the memories; the rest read z alone.
void Decimate(HalfbandLevel& h, const double* z, double* dst, int count) noexcept {
    // z[i] for i from -6 on: q1 at -1, p1 at -2, q2 at -3, q3 at -5.
    auto at = [&](int i) {
        return i >= 0 ? z[i] : i == -1 ? h.q1 : i == -2 ? h.p1 : i == -3 ? h.q2 : i == -5 ? h.q3 : 0.0;
    };
    const int head = count < 3 ? count : 3;
    for (int m = 0; m < head; ++m)
        dst[m] = (at(2 * m + 1) + at(2 * m - 5)) * kTapOuter + (at(2 * m - 1) + at(2 * m - 3)) * kTapInner +
                 at(2 * m - 2) * kTapCentre;
    for (int m = 3; m < count; ++m)
        dst[m] = (z[2 * m + 1] + z[2 * m - 5]) * kTapOuter + (z[2 * m - 1] + z[2 * m - 3]) * kTapInner +
                 z[2 * m - 2] * kTapCentre;
    const double q1 = at(2 * count - 1), p1 = at(2 * count - 2), q2 = at(2 * count - 3), q3 = at(2 * count - 5);
    h.q1 = q1;
    h.p1 = p1;
    h.q2 = q2;
    h.q3 = q3;
}

constexpr double kLargest = 1.7976931348623157e308;

// Copies count samples, non-finite ones as silence (+0), as the chain takes
// its input.
inline void CopyFinite(const double* src, double* dst, int count) noexcept {
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const Vec v = Load(src + i);
        const Bits finite = Abs(v) <= kLargest;
        Store(dst + i, reinterpret_cast<Vec>(reinterpret_cast<Bits>(v) & finite));
    }
    for (; i < count; ++i) dst[i] = __builtin_isfinite(src[i]) ? src[i] : 0.0;
}

// The first of count samples that is not finite, or count.
inline int FirstNonFinite(const double* p, int count) noexcept {
    Bits bad{};
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) bad |= ~(Abs(Load(p + i)) <= kLargest);
    long long any = 0;
    for (int l = 0; l < kLanes; ++l) any |= bad[l];
    int from = any ? 0 : i;
    for (; from < count; ++from)
        if (!__builtin_isfinite(p[from])) return from;
    return count;
}

// The input high-pass of C channels, frame by frame on inputs made finite,
// its memories in locals between Load and Save so that a loop keeps them in
// registers.
template <int C>
struct HighPassRun {
    double x1[C], x2[C], y1[C], y2[C];

    void Load(ChannelState* const* s) noexcept {
        for (int c = 0; c < C; ++c) x1[c] = s[c]->hp_x1, x2[c] = s[c]->hp_x2, y1[c] = s[c]->hp_y1, y2[c] = s[c]->hp_y2;
    }
    void Save(ChannelState* const* s) const noexcept {
        for (int c = 0; c < C; ++c) s[c]->hp_x1 = x1[c], s[c]->hp_x2 = x2[c], s[c]->hp_y1 = y1[c], s[c]->hp_y2 = y2[c];
    }
    // Frame f of every channel, in place.
    void Step(const ChainPlan& k, double* const* io, int f) noexcept {
        for (int c = 0; c < C; ++c) {
            const double x = io[c][f];
            const double h = k.hp_b0 * x + k.hp_b1 * x1[c] + k.hp_b2 * x2[c] - k.hp_a1 * y1[c] - k.hp_a2 * y2[c];
            x2[c] = x1[c];
            x1[c] = x;
            y2[c] = y1[c];
            y1[c] = h;
            io[c][f] = h;
        }
    }
};

// The tone stack of C channels, frame by frame, like HighPassRun. The 1e-10
// offset keeps the memories clear of denormals. A channel that runs away
// shows it in its outputs, which the caller looks through afterwards.
template <int C>
struct ToneRun {
    double x1[C], x2[C], x3[C], y1[C], y2[C], y3[C];

    void Load(ChannelState* const* s) noexcept {
        for (int c = 0; c < C; ++c) {
            x1[c] = s[c]->tone_x1, x2[c] = s[c]->tone_x2, x3[c] = s[c]->tone_x3;
            y1[c] = s[c]->tone_y1, y2[c] = s[c]->tone_y2, y3[c] = s[c]->tone_y3;
        }
    }
    void Save(ChannelState* const* s) const noexcept {
        for (int c = 0; c < C; ++c) {
            s[c]->tone_x1 = x1[c], s[c]->tone_x2 = x2[c], s[c]->tone_x3 = x3[c];
            s[c]->tone_y1 = y1[c], s[c]->tone_y2 = y2[c], s[c]->tone_y3 = y3[c];
        }
    }
    void Step(const ChainPlan& k, const double* const* in, double* const* out, int f) noexcept {
        for (int c = 0; c < C; ++c) {
            const double v = in[c][f] + 1e-10;
            const double t = k.tone_b0 * v + k.tone_b1 * x1[c] + k.tone_b2 * x2[c] + k.tone_b3 * x3[c] -
                             k.tone_a1 * y1[c] - k.tone_a2 * y2[c] - k.tone_a3 * y3[c];
            x3[c] = x2[c];
            x2[c] = x1[c];
            x1[c] = v;
            y3[c] = y2[c];
            y2[c] = y1[c];
            y1[c] = t;
            out[c][f] = t;
        }
    }
};

// One channel's buffers for a chunk: one pool, cut per oversampled rate
// (2x, 4x, 8x) for the chunk's oversampling, each rate with room for a whole
// last group behind.
struct RateBuffers {
    double pool[14 * kChunkFrames + 3 * kGroup];
    double* rate[4] = {nullptr, nullptr, nullptr, nullptr};

    void Cut(int frames, int levels) noexcept {
        double* at = pool;
        for (int d = 1; d <= levels; ++d) {
            rate[d] = at;
            at += (frames << d) + kGroup;
        }
    }
    double* At(int r) noexcept { return rate[r]; }
};

}  // namespace
