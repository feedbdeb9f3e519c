// The block form of the sample chain, written once for a vector of
// FAST_CHAIN_LANES doubles; each instruction set's file defines the lane count
// and includes this. Everything here has internal linkage, so code built for
// one instruction set never stands in for another's.
//
// A chunk of frames goes through the chain stage by stage instead of sample
// by sample:
//   input high-pass          sequential, base rate, per channel
//   half-band interpolators  feed-forward: every sub-sample of the chunk first
//   waveshaper stages        independent across sub-samples: vector lanes
//   inter-stage low-pass     the one sequential step at the oversampled rate
//   remaining stages         independent again
//   half-band decimators     feed-forward
//   tone stack               sequential, base rate, with the non-finite check
// Two forms of that pipeline. Staged (4x and 8x): each stage over the whole
// chunk in turn, the waveshaper and the low-pass software-pipelined so that
// while the low-pass runs through one group of sub-samples in time order, the
// stages before it work on a later group and the stages after it on the
// previous one. Fused (off and 2x, where the three recursions weigh most):
// pieces of a group each, the high-pass, low-pass and tone-stack recursions
// stepping together frame by frame on different pieces so that they overlap.
// Every value is computed by the same operations in the same order as the
// plain chain.
#pragma once

#ifndef FAST_CHAIN_LANES
#error "define FAST_CHAIN_LANES before including the kernel"
#endif

#include "effect/fast_chain_plan.h"

namespace {

using fast_chain::ChainPlan;
using fast_chain::ChunkIo;
using fast_chain::kChunkSubs;
using fast_chain::kGroup;

constexpr int kLanes = FAST_CHAIN_LANES;
constexpr int kVectorsPerGroup = kGroup / kLanes;
static_assert(kGroup % kLanes == 0, "a group is whole vectors");

typedef double Vec __attribute__((vector_size(FAST_CHAIN_LANES * 8)));
typedef long long Bits __attribute__((vector_size(FAST_CHAIN_LANES * 8)));

// The half-band kernel and input scale, as the plain chain has them.
constexpr double kTapOuter = -0.0228, kTapInner = 0.275, kTapCentre = 0.5;
constexpr double kInputScale = 1.98255352894528;

// Slots in front of a buffer for the decimator's memories: q1 at -1, p1 at
// -2, q2 at -3, q3 at -5 (sub-samples in time order, pairs P then Q).
constexpr int kHistory = 6;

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

// One parabolic-sine stage over kVectorsPerGroup vectors side by side.
inline void ShapeGroup(double* p, long stages, double drive) noexcept {
    if (stages <= 0) return;
    Vec x[kVectorsPerGroup];
    for (int j = 0; j < kVectorsPerGroup; ++j) x[j] = Load(p + j * kLanes);
    for (long s = 0; s < stages; ++s) {
        for (int j = 0; j < kVectorsPerGroup; ++j) {
            Vec driven = x[j] * drive;
            Vec e = driven * (1.2732395447 - Abs(driven) * 0.4052847345);
            x[j] = x[j] + (e + (Abs(e) * e - e) * 0.225);
        }
    }
    for (int j = 0; j < kVectorsPerGroup; ++j) Store(p + j * kLanes, x[j]);
}

// Sub-samples the low-pass takes per step of the waveshaper pipeline.
constexpr int kStep = 8;
constexpr int kStepVectors = kStep / kLanes;
static_assert(kStep % kLanes == 0 && kGroup % kStep == 0, "a step is whole vectors and groups whole steps");

// One parabolic-sine stage over the vectors of one step.
inline void ShapeStage(double* p, double drive) noexcept {
    for (int j = 0; j < kStepVectors; ++j) {
        Vec x = Load(p + j * kLanes);
        Vec driven = x * drive;
        Vec e = driven * (1.2732395447 - Abs(driven) * 0.4052847345);
        Store(p + j * kLanes, x + (e + (Abs(e) * e - e) * 0.225));
    }
}

// The waveshaper cascade over count sub-samples of C channels (buffers
// padded to whole groups). With a low-pass, one loop walks the sub-samples a
// step at a time and software-pipelines the stages: while the low-pass
// recursion runs through step s, every stage before it advances a different
// later step by one stage (stage k on step s + lead - k) and every stage
// after it a different earlier one (stage k on step s - 1 - k). Each step of
// the loop is then a short recursion beside many independent one-stage
// pieces of vector work, which hide under its latency.
template <int C>
void ShapeAll(const ChainPlan& plan, double* const* buf, ChannelState* const* state, int count) noexcept {
    const double drive = plan.drive;
    if (!plan.low_pass) {
        const int groups = (count + kGroup - 1) / kGroup;
        for (int g = 0; g < groups; ++g)
            for (int c = 0; c < C; ++c) ShapeGroup(buf[c] + g * kGroup, plan.pre_stages, drive);
        return;
    }
    const int steps = (count + kStep - 1) / kStep;
    const int pre = static_cast<int>(plan.pre_stages), post = static_cast<int>(plan.post_stages);
    const int lead = pre + 1;  // a step's last stage before the low-pass is one step ahead of it
    const double coef = plan.lp_coef;
    double y[C];
    double* b[C];
    for (int c = 0; c < C; ++c) y[c] = state[c]->lp_state, b[c] = buf[c];
    for (int s = -lead; s < steps + post; ++s) {
        if (s >= 0 && s < steps) {
            const int i0 = s * kStep, i1 = i0 + kStep <= count ? i0 + kStep : count;
            if (i1 - i0 == kStep) {
                for (int i = i0; i < i0 + kStep; ++i)
                    for (int c = 0; c < C; ++c) {
                        y[c] = (b[c][i] - y[c]) * coef + y[c];
                        b[c][i] = y[c];
                    }
            } else {
                for (int i = i0; i < i1; ++i)
                    for (int c = 0; c < C; ++c) {
                        y[c] = (b[c][i] - y[c]) * coef + y[c];
                        b[c][i] = y[c];
                    }
            }
        }
        // Stage k before the low-pass on step s + lead - k, within 0..steps - 1.
        const int kFirst = s + lead - (steps - 1) > 0 ? s + lead - (steps - 1) : 0;
        const int kEnd = s + lead + 1 < pre ? s + lead + 1 : pre;
        for (int k = kFirst; k < kEnd; ++k)
            for (int c = 0; c < C; ++c) ShapeStage(b[c] + (s + lead - k) * kStep, drive);
        // Stage k after it on step s - 1 - k.
        const int jFirst = s - steps > 0 ? s - steps : 0;
        const int jEnd = s < post ? s : post;
        for (int k = jFirst; k < jEnd; ++k)
            for (int c = 0; c < C; ++c) ShapeStage(b[c] + (s - 1 - k) * kStep, drive);
    }
    for (int c = 0; c < C; ++c) state[c]->lp_state = y[c];
}

// Interpolator: count inputs to 2 count sub-samples, P then Q per input.
void Interpolate(HalfbandLevel& h, const double* src, double* dst, int count) noexcept {
    double u[3 + kChunkSubs];
    u[0] = h.in3;
    u[1] = h.in2;
    u[2] = h.in1;
    for (int n = 0; n < count; ++n) u[3 + n] = src[n] * kInputScale;
    for (int n = 0; n < count; ++n) {
        dst[2 * n] = (u[2 + n] + u[1 + n]) * kTapInner + (u[3 + n] + u[n]) * kTapOuter;
        dst[2 * n + 1] = u[2 + n] * kTapCentre;
    }
    h.in1 = u[2 + count];
    h.in2 = u[1 + count];
    h.in3 = u[count];
}

// Decimator: 2 count processed sub-samples at z (with kHistory slots in
// front) to count outputs.
void Decimate(HalfbandLevel& h, double* z, double* dst, int count) noexcept {
    z[-1] = h.q1;
    z[-2] = h.p1;
    z[-3] = h.q2;
    z[-4] = 0;
    z[-5] = h.q3;
    z[-6] = 0;
    for (int m = 0; m < count; ++m)
        dst[m] = (z[2 * m + 1] + z[2 * m - 5]) * kTapOuter + (z[2 * m - 1] + z[2 * m - 3]) * kTapInner +
                 z[2 * m - 2] * kTapCentre;
    h.q1 = z[2 * count - 1];
    h.p1 = z[2 * count - 2];
    h.q2 = z[2 * count - 3];
    h.q3 = z[2 * count - 5];
}

// The input high-pass over count frames of C channels side by side, so that
// their recursions overlap.
template <int C>
void HighPass(const ChainPlan& k, ChannelState* const* s, const double* const* in, double* const* out,
              int count) noexcept {
    double x1[C], x2[C], y1[C], y2[C];
    for (int c = 0; c < C; ++c) x1[c] = s[c]->hp_x1, x2[c] = s[c]->hp_x2, y1[c] = s[c]->hp_y1, y2[c] = s[c]->hp_y2;
    for (int n = 0; n < count; ++n) {
        for (int c = 0; c < C; ++c) {
            double x = in[c][n];
            if (!__builtin_isfinite(x)) x = 0;
            double h = k.hp_b0 * x + k.hp_b1 * x1[c] + k.hp_b2 * x2[c] - k.hp_a1 * y1[c] - k.hp_a2 * y2[c];
            x2[c] = x1[c];
            x1[c] = x;
            y2[c] = y1[c];
            y1[c] = h;
            out[c][n] = h;
        }
    }
    for (int c = 0; c < C; ++c) s[c]->hp_x1 = x1[c], s[c]->hp_x2 = x2[c], s[c]->hp_y1 = y1[c], s[c]->hp_y2 = y2[c];
}

// One tone-stack step on one channel's memories, in the plain chain's order
// of operations; the 1e-10 offset keeps the memories clear of denormals.
inline double ToneStep(const ChainPlan& k, double w, double& x1, double& x2, double& x3, double& y1, double& y2,
                       double& y3) noexcept {
    const double v = w + 1e-10;
    const double t = k.tone_b0 * v + k.tone_b1 * x1 + k.tone_b2 * x2 + k.tone_b3 * x3 - k.tone_a1 * y1 -
                     k.tone_a2 * y2 - k.tone_a3 * y3;
    x3 = x2;
    x2 = x1;
    x1 = v;
    y3 = y2;
    y2 = y1;
    y1 = t;
    return t;
}

// The tone stack over count frames of C channels side by side; stop[c] gets
// the first frame whose output is not finite, or count.
template <int C>
void ToneStack(const ChainPlan& k, ChannelState* const* s, const double* const* in, double* const* out, int count,
               int* stop) noexcept {
    double x1[C], x2[C], x3[C], y1[C], y2[C], y3[C];
    for (int c = 0; c < C; ++c) {
        x1[c] = s[c]->tone_x1, x2[c] = s[c]->tone_x2, x3[c] = s[c]->tone_x3;
        y1[c] = s[c]->tone_y1, y2[c] = s[c]->tone_y2, y3[c] = s[c]->tone_y3;
        stop[c] = count;
    }
    for (int n = 0; n < count; ++n) {
        for (int c = 0; c < C; ++c) {
            const double t = ToneStep(k, in[c][n], x1[c], x2[c], x3[c], y1[c], y2[c], y3[c]);
            out[c][n] = t;
            // A runaway channel is redone by the caller from here on.
            if (!__builtin_isfinite(t) && n < stop[c]) stop[c] = n;
        }
    }
    for (int c = 0; c < C; ++c) {
        s[c]->tone_x1 = x1[c], s[c]->tone_x2 = x2[c], s[c]->tone_x3 = x3[c];
        s[c]->tone_y1 = y1[c], s[c]->tone_y2 = y2[c], s[c]->tone_y3 = y3[c];
    }
}

// One channel's buffers: one pool, cut per rate for the chunk's
// oversampling, each rate with the decimator's slots in front and room for a
// whole last group behind.
struct RateBuffers {
    double pool[2 * kChunkSubs + 4 * (kHistory + kGroup)];
    double* rate[4] = {nullptr, nullptr, nullptr, nullptr};

    void Cut(int frames, int levels) noexcept {
        double* at = pool;
        for (int d = 0; d <= levels; ++d) {
            rate[d] = at + kHistory;
            at += kHistory + (frames << d) + kGroup;
        }
    }
    double* At(int r) noexcept { return rate[r]; }
};

// The chunk as a pipeline over pieces of kGroup sub-samples: piece p of the
// loop brings piece p + 1 up to the waveshaper's rate and through the stages
// before the low-pass, then steps the high-pass through piece p + 2, the
// low-pass through piece p and the tone stack through piece p - 1 frame by
// frame in one loop, so that the three recursions overlap; then the stages
// after the low-pass and the decimators take piece p on.
template <int C, int L>
void RunChunkFused(const ChainPlan& k, ChunkIo& io) noexcept {
    RateBuffers buffers[C];
    const int frames = io.frames, subs = frames << L;
    constexpr int pieceFrames = kGroup >> L;
    const int pieces = (frames + pieceFrames - 1) / pieceFrames;
    double* base[C];
    double* top[C];
    HalfbandLevel* level[C][3];
    double x1[C], x2[C], y1[C], y2[C], lp[C];
    double t1[C], t2[C], t3[C], u1[C], u2[C], u3[C];
    for (int c = 0; c < C; ++c) {
        ChannelState& s = *io.state[c];
        buffers[c].Cut(frames, L);
        base[c] = buffers[c].At(0);
        top[c] = buffers[c].At(L);
        for (int i = subs; i < pieces * kGroup; ++i) top[c][i] = 0;
        level[c][0] = &s.level_a, level[c][1] = &s.level_b, level[c][2] = &s.level_c;
        x1[c] = s.hp_x1, x2[c] = s.hp_x2, y1[c] = s.hp_y1, y2[c] = s.hp_y2, lp[c] = s.lp_state;
        t1[c] = s.tone_x1, t2[c] = s.tone_x2, t3[c] = s.tone_x3, u1[c] = s.tone_y1, u2[c] = s.tone_y2, u3[c] = s.tone_y3;
        io.stop[c] = frames;
    }
    auto highPass = [&](int c, int f) {
        double x = io.in[c][f];
        if (!__builtin_isfinite(x)) x = 0;
        double h = k.hp_b0 * x + k.hp_b1 * x1[c] + k.hp_b2 * x2[c] - k.hp_a1 * y1[c] - k.hp_a2 * y2[c];
        x2[c] = x1[c];
        x1[c] = x;
        y2[c] = y1[c];
        y1[c] = h;
        base[c][f] = h;
    };
    auto up = [&](int p) {
        if (p >= pieces) return;
        const int f0 = p * pieceFrames, n = frames - f0 < pieceFrames ? frames - f0 : pieceFrames;
        for (int c = 0; c < C; ++c) {
            for (int d = 0; d < L; ++d)
                Interpolate(*level[c][L - 1 - d], buffers[c].At(d) + (f0 << d), buffers[c].At(d + 1) + (f0 << (d + 1)),
                            n << d);
            ShapeGroup(top[c] + p * kGroup, k.pre_stages, k.drive);
        }
    };
    for (int f = 0; f < frames && f < 2 * pieceFrames; ++f)
        for (int c = 0; c < C; ++c) highPass(c, f);
    up(0);
    const bool lowPass = k.low_pass;
    const double coef = k.lp_coef;
    for (int p = 0; p <= pieces; ++p) {
        up(p + 1);
        const int fh0 = (p + 2) * pieceFrames, fl0 = p * pieceFrames, ft0 = (p - 1) * pieceFrames;
        for (int j = 0; j < pieceFrames; ++j) {
            const int fh = fh0 + j, fl = fl0 + j, ft = ft0 + j;
            if (fh < frames)
                for (int c = 0; c < C; ++c) highPass(c, fh);
            if (lowPass && fl < frames) {
                for (int i = fl << L; i < (fl + 1) << L; ++i) {
                    for (int c = 0; c < C; ++c) {
                        lp[c] = (top[c][i] - lp[c]) * coef + lp[c];
                        top[c][i] = lp[c];
                    }
                }
            }
            if (ft >= 0 && ft < frames) {
                for (int c = 0; c < C; ++c) {
                    const double t = ToneStep(k, base[c][ft], t1[c], t2[c], t3[c], u1[c], u2[c], u3[c]);
                    io.out[c][ft] = t;
                    if (!__builtin_isfinite(t) && ft < io.stop[c]) io.stop[c] = ft;
                }
            }
        }
        if (p < pieces) {
            const int f0 = p * pieceFrames, n = frames - f0 < pieceFrames ? frames - f0 : pieceFrames;
            for (int c = 0; c < C; ++c) {
                if (lowPass) ShapeGroup(top[c] + p * kGroup, k.post_stages, k.drive);
                for (int d = L - 1; d >= 0; --d)
                    Decimate(*level[c][L - 1 - d], buffers[c].At(d + 1) + (f0 << (d + 1)), buffers[c].At(d) + (f0 << d),
                             n << d);
            }
        }
    }
    for (int c = 0; c < C; ++c) {
        ChannelState& s = *io.state[c];
        s.hp_x1 = x1[c], s.hp_x2 = x2[c], s.hp_y1 = y1[c], s.hp_y2 = y2[c];
        if (lowPass) s.lp_state = lp[c];
        s.tone_x1 = t1[c], s.tone_x2 = t2[c], s.tone_x3 = t3[c], s.tone_y1 = u1[c], s.tone_y2 = u2[c], s.tone_y3 = u3[c];
    }
}

void RunChunkStaged(const ChainPlan& plan, ChunkIo& io) noexcept {
    RateBuffers buffers[2];
    const int frames = io.frames, levels = plan.levels, channels = io.channels;
    const int subs = frames << levels;
    double* base[2] = {nullptr, nullptr};
    double* shaped[2] = {nullptr, nullptr};
    for (int c = 0; c < channels; ++c) {
        buffers[c].Cut(frames, levels);
        base[c] = buffers[c].At(0);
    }
    if (channels == 2)
        HighPass<2>(plan, io.state, io.in, base, frames);
    else
        HighPass<1>(plan, io.state, io.in, base, frames);
    for (int c = 0; c < channels; ++c) {
        ChannelState& s = *io.state[c];
        RateBuffers& r = buffers[c];
        HalfbandLevel* level[3] = {&s.level_a, &s.level_b, &s.level_c};
        // Outermost level first: c wraps b wraps a.
        for (int d = 0; d < levels; ++d) Interpolate(*level[levels - 1 - d], r.At(d), r.At(d + 1), frames << d);
        shaped[c] = r.At(levels);
        for (int i = subs; i < (subs + kGroup - 1) / kGroup * kGroup; ++i) shaped[c][i] = 0;
    }
    if (channels == 2)
        ShapeAll<2>(plan, shaped, io.state, subs);
    else
        ShapeAll<1>(plan, shaped, io.state, subs);
    for (int c = 0; c < channels; ++c) {
        ChannelState& s = *io.state[c];
        RateBuffers& r = buffers[c];
        HalfbandLevel* level[3] = {&s.level_a, &s.level_b, &s.level_c};
        for (int d = levels - 1; d >= 0; --d) Decimate(*level[levels - 1 - d], r.At(d + 1), r.At(d), frames << d);
    }
    if (channels == 2)
        ToneStack<2>(plan, io.state, base, io.out, frames, io.stop);
    else
        ToneStack<1>(plan, io.state, base, io.out, frames, io.stop);
}

// Up to 2x the fused pipeline is fastest; at 4x and 8x the interpolation,
// waveshaping and decimation of a piece outweigh the recursions, and whole
// stages over the chunk do better.
void RunChunk(const ChainPlan& plan, ChunkIo& io) noexcept {
    const bool two = io.channels == 2;
    switch (plan.levels) {
        case 0: return two ? RunChunkFused<2, 0>(plan, io) : RunChunkFused<1, 0>(plan, io);
        case 1: return two ? RunChunkFused<2, 1>(plan, io) : RunChunkFused<1, 1>(plan, io);
        default: return RunChunkStaged(plan, io);
    }
}

}  // namespace
