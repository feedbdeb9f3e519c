// The block form of the sample chain, written once for a vector of
// FAST_CHAIN_LANES doubles; each instruction set's file defines the lane count
// and includes this.
//
// A span of frames goes through the chain stage by stage instead of sample
// by sample:
//   input high-pass          sequential, base rate, per channel
//   half-band interpolators  feed-forward: every sub-sample of a chunk first
//   waveshaper stages        independent across sub-samples: vector lanes
//   inter-stage low-pass     the one sequential step at the oversampled rate
//   remaining stages         independent again
//   half-band decimators     feed-forward
//   tone stack               sequential, base rate, with the non-finite check
// Two forms of that pipeline, both built so that the sequential recursions
// run side by side with each other and with the vector work. Fused (off and
// 2x, where the three recursions weigh most): pieces of a group each, the
// high-pass, low-pass and tone-stack recursions stepping together frame by
// frame on different pieces. Staged (4x and 8x): chunks of kChunkSubs
// sub-samples, each stage over the whole chunk in turn; while the low-pass
// runs through a chunk, the waveshaper stages before it work on later steps
// of it, the stages after it on earlier ones, the high-pass on the next
// chunk and the tone stack on the previous one.
#pragma once

#include "effect/fast_chain_steps.h"

namespace {

inline int Smaller(int a, int b) noexcept { return a < b ? a : b; }

// One chunk of the fused pipeline, frames [start, start + count) of the
// span, as pieces of kGroup sub-samples: piece p of the loop brings piece
// p + 1 up to the waveshaper's rate and through the stages before the
// low-pass, then steps the high-pass through piece p + 2, the low-pass
// through piece p and the tone stack through piece p - 1 frame by frame in
// one loop; then the stages after the low-pass and the decimators take piece
// p on.
template <int C, int L>
void RunChunkFused(const ChainPlan& k, SpanIo& io, int start, int frames) noexcept {
    RateBuffers buffers[C];
    const int subs = frames << L;
    constexpr int pieceFrames = kGroup >> L;
    const int pieces = (frames + pieceFrames - 1) / pieceFrames;
    double* base[C];
    double* top[C];
    double* out[C];
    HalfbandLevel* level[C][3];
    double lp[C];
    HighPassRun<C> hp;
    ToneRun<C> tone;
    hp.Load(io.state);
    tone.Load(io.state);
    for (int c = 0; c < C; ++c) {
        ChannelState& s = *io.state[c];
        buffers[c].Cut(frames, L);
        out[c] = io.out[c] + start;
        base[c] = buffers[c].At(0);
        CopyFinite(io.in[c] + start, base[c], frames);
        top[c] = buffers[c].At(L);
        for (int i = subs; i < pieces * kGroup; ++i) top[c][i] = 0;
        level[c][0] = &s.level_a, level[c][1] = &s.level_b, level[c][2] = &s.level_c;
        lp[c] = s.lp_state;
    }
    auto up = [&](int p) {
        if (p >= pieces) return;
        const int f0 = p * pieceFrames, n = Smaller(frames - f0, pieceFrames);
        for (int c = 0; c < C; ++c) {
            for (int d = 0; d < L; ++d)
                Interpolate(*level[c][L - 1 - d], buffers[c].At(d) + (f0 << d), buffers[c].At(d + 1) + (f0 << (d + 1)),
                            n << d);
            ShapeGroup(top[c] + p * kGroup, k.pre_stages, k.drive);
        }
    };
    for (int f = 0; f < frames && f < 2 * pieceFrames; ++f) hp.Step(k, base, f);
    up(0);
    const bool lowPass = k.low_pass;
    const double coef = k.lp_coef;
    for (int p = 0; p <= pieces; ++p) {
        up(p + 1);
        const int fh0 = (p + 2) * pieceFrames, fl0 = p * pieceFrames, ft0 = (p - 1) * pieceFrames;
        for (int j = 0; j < pieceFrames; ++j) {
            const int fh = fh0 + j, fl = fl0 + j, ft = ft0 + j;
            if (fh < frames) hp.Step(k, base, fh);
            if (lowPass && fl < frames) {
                for (int i = fl << L; i < (fl + 1) << L; ++i) {
                    for (int c = 0; c < C; ++c) {
                        lp[c] = (top[c][i] - lp[c]) * coef + lp[c];
                        top[c][i] = lp[c];
                    }
                }
            }
            if (ft >= 0 && ft < frames) tone.Step(k, base, out, ft);
        }
        if (p < pieces) {
            const int f0 = p * pieceFrames, n = Smaller(frames - f0, pieceFrames);
            for (int c = 0; c < C; ++c) {
                if (lowPass) ShapeGroup(top[c] + p * kGroup, k.post_stages, k.drive);
                for (int d = L - 1; d >= 0; --d)
                    Decimate(*level[c][L - 1 - d], buffers[c].At(d + 1) + (f0 << (d + 1)), buffers[c].At(d) + (f0 << d),
                             n << d);
            }
        }
    }
    hp.Save(io.state);
    tone.Save(io.state);
    if (lowPass)
        for (int c = 0; c < C; ++c) io.state[c]->lp_state = lp[c];
}

template <int C, int L>
void RunSpanFused(const ChainPlan& k, SpanIo& io) noexcept {
    constexpr int chunkFrames = kChunkSubs >> L;
    for (int start = 0; start < io.frames; start += chunkFrames)
        RunChunkFused<C, L>(k, io, start, Smaller(chunkFrames, io.frames - start));
    for (int c = 0; c < C; ++c) io.stop[c] = FirstNonFinite(io.out[c], io.frames);
}

// The staged pipeline over the span, a chunk at a time. The high-pass runs
// one chunk ahead (the first chunk's on its own) and the tone stack one
// chunk behind (the last chunk's on its own); in between, both step along
// with the low-pass, a step's worth of frames each per step. The decimators
// leave the tone stack's input in io.out, which it then overwrites.
template <int C, int L>
void RunSpanStaged(const ChainPlan& k, SpanIo& io) noexcept {
    constexpr int chunkFrames = kChunkSubs >> L;
    constexpr int stepFrames = kStep >> L;
    static_assert(stepFrames >= 1 && (kStep & ((1 << L) - 1)) == 0, "a step is whole frames");
    static_assert(kChunkSubs % kGroup == 0, "whole chunks need no padding");
    const int frames = io.frames;
    const double drive = k.drive, coef = k.lp_coef;
    const int pre = static_cast<int>(k.pre_stages), post = static_cast<int>(k.post_stages);
    double hpBuffer[C][kSpanFrames + kGroup];
    RateBuffers buffers[C];
    double* hpOut[C];
    double* top[C];
    // Without oversampling the shaped high-pass output is the tone stack's
    // input; otherwise the decimators leave it in io.out.
    double* const* toneIn = L == 0 ? hpOut : io.out;
    double lp[C];
    HighPassRun<C> hp;
    ToneRun<C> tone;
    hp.Load(io.state);
    tone.Load(io.state);
    for (int c = 0; c < C; ++c) {
        hpOut[c] = hpBuffer[c];
        lp[c] = io.state[c]->lp_state;
        CopyFinite(io.in[c], hpOut[c], frames);
    }
    for (int f = 0; f < Smaller(frames, chunkFrames); ++f) hp.Step(k, hpOut, f);
    int f0 = 0;
    for (; f0 < frames; f0 += chunkFrames) {
        const int n = Smaller(chunkFrames, frames - f0), subs = n << L;
        for (int c = 0; c < C; ++c) {
            ChannelState& s = *io.state[c];
            RateBuffers& r = buffers[c];
            HalfbandLevel* level[3] = {&s.level_a, &s.level_b, &s.level_c};
            if constexpr (L == 0) {
                // Shaped in place; only the last chunk can be short and pad
                // into the space behind it.
                top[c] = hpOut[c] + f0;
            } else {
                r.Cut(n, L);
                // Outermost level first: c wraps b wraps a.
                Interpolate(*level[L - 1], hpOut[c] + f0, r.At(1), n);
                for (int d = 1; d < L; ++d) Interpolate(*level[L - 1 - d], r.At(d), r.At(d + 1), n << d);
                top[c] = r.At(L);
            }
            for (int i = subs; i < (subs + kGroup - 1) / kGroup * kGroup; ++i) top[c][i] = 0;
        }
        // Frames a..b of the next chunk through the high-pass and of the
        // previous one through the tone stack.
        const int next = f0 + n, nextEnd = Smaller(frames, next + chunkFrames), previous = f0 - chunkFrames;
        const bool both = previous >= 0 && nextEnd - next == chunkFrames;
        auto side = [&](int a, int b) {
            if (both) {
                for (int j = a; j < b; ++j) {
                    hp.Step(k, hpOut, next + j);
                    tone.Step(k, toneIn, io.out, previous + j);
                }
                return;
            }
            for (int j = a; j < b; ++j) {
                if (next + j < nextEnd) hp.Step(k, hpOut, next + j);
                if (previous >= 0) tone.Step(k, toneIn, io.out, previous + j);
            }
        };
        if (!k.low_pass) {
            for (int g = 0; g < subs; g += kGroup)
                for (int c = 0; c < C; ++c) ShapeGroup(top[c] + g, k.pre_stages, drive);
            side(0, chunkFrames);
        } else {
            // While the low-pass runs through step s, stage k before it
            // advances step s + lead - k and stage k after it step s - 1 - k:
            // a short recursion beside many independent pieces of vector work,
            // which hide under its latency.
            const int steps = (subs + kStep - 1) / kStep;
            const int lead = pre + 1;
            for (int s = -lead; s < steps + post; ++s) {
                if (s >= 0 && s < steps) {
                    const int i0 = s * kStep;
                    if (i0 + kStep <= subs) {
                        for (int i = i0; i < i0 + kStep; ++i)
                            for (int c = 0; c < C; ++c) {
                                lp[c] = (top[c][i] - lp[c]) * coef + lp[c];
                                top[c][i] = lp[c];
                            }
                    } else {
                        for (int i = i0; i < subs; ++i)
                            for (int c = 0; c < C; ++c) {
                                lp[c] = (top[c][i] - lp[c]) * coef + lp[c];
                                top[c][i] = lp[c];
                            }
                    }
                    side(s * stepFrames, s * stepFrames + stepFrames);
                }
                const int kFirst = s + lead - (steps - 1) > 0 ? s + lead - (steps - 1) : 0;
                const int kEnd = s + lead + 1 < pre ? s + lead + 1 : pre;
                for (int st = kFirst; st < kEnd; ++st)
                    for (int c = 0; c < C; ++c) ShapeStage(top[c] + (s + lead - st) * kStep, drive);
                const int jFirst = s - steps > 0 ? s - steps : 0;
                const int jEnd = s < post ? s : post;
                for (int st = jFirst; st < jEnd; ++st)
                    for (int c = 0; c < C; ++c) ShapeStage(top[c] + (s - 1 - st) * kStep, drive);
            }
            side(steps * stepFrames, chunkFrames);
        }
        if constexpr (L > 0) {
            for (int c = 0; c < C; ++c) {
                ChannelState& s = *io.state[c];
                RateBuffers& r = buffers[c];
                HalfbandLevel* level[3] = {&s.level_a, &s.level_b, &s.level_c};
                for (int d = L - 1; d >= 1; --d) Decimate(*level[L - 1 - d], r.At(d + 1), r.At(d), n << d);
                Decimate(*level[L - 1], r.At(1), io.out[c] + f0, n);
            }
        }
    }
    for (int f = f0 - chunkFrames; f < frames; ++f) tone.Step(k, toneIn, io.out, f);
    hp.Save(io.state);
    tone.Save(io.state);
    for (int c = 0; c < C; ++c) {
        if (k.low_pass) io.state[c]->lp_state = lp[c];
        io.stop[c] = FirstNonFinite(io.out[c], frames);
    }
}

void RunSpan(const ChainPlan& plan, SpanIo& io) noexcept {
    const bool two = io.channels == 2;
    switch (plan.levels) {
        case 0: return two ? RunSpanFused<2, 0>(plan, io) : RunSpanFused<1, 0>(plan, io);
        case 1: return two ? RunSpanStaged<2, 1>(plan, io) : RunSpanStaged<1, 1>(plan, io);
        case 2: return two ? RunSpanStaged<2, 2>(plan, io) : RunSpanStaged<1, 2>(plan, io);
        default: return two ? RunSpanStaged<2, 3>(plan, io) : RunSpanStaged<1, 3>(plan, io);
    }
}

}  // namespace
