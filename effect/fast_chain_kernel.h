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
// run side by side with each other and with the vector work. Without
// oversampling, the span is one stream of steps (RunSpanStream). With it,
// chunks of kChunkFrames frames, each interpolated and decimated whole;
// while the low-pass runs through a chunk, the waveshaper stages before it
// work on later steps of it, the stages after it on earlier ones, the
// high-pass on the next chunk and the tone stack on the previous one
// (RunSpanStaged).
#pragma once

#include "effect/fast_chain_steps.h"

namespace {

inline int Smaller(int a, int b) noexcept { return a < b ? a : b; }

// A span's start: the recursions' memories into locals (kept in registers by
// the loops after) and the inputs, made finite, into in.
template <int C>
inline void BeginSpan(SpanIo& io, HighPassRun<C>& hp, ToneRun<C>& tone, double* lp, double* const* in) noexcept {
    hp.Load(io.state);
    tone.Load(io.state);
    for (int c = 0; c < C; ++c) {
        lp[c] = io.state[c]->lp_state;
        CopyFinite(io.in[c], in[c], io.frames);
    }
}

// A span's end: the memories back, and where each channel ran away.
template <int C>
inline void EndSpan(SpanIo& io, const HighPassRun<C>& hp, const ToneRun<C>& tone, const double* lp,
                    bool lowPass) noexcept {
    hp.Save(io.state);
    tone.Save(io.state);
    for (int c = 0; c < C; ++c) {
        if (lowPass) io.state[c]->lp_state = lp[c];
        io.stop[c] = FirstNonFinite(io.out[c], io.frames);
    }
}

// The staged pipeline over the span, a chunk at a time. The high-pass runs
// one chunk ahead (the first chunk's on its own) and the tone stack one
// chunk behind (the last chunk's on its own); in between, both step along
// with the low-pass, a step's worth of frames each per step. The decimators
// leave the tone stack's input in io.out, which it then overwrites.
template <int C, int L>
void RunSpanStaged(const ChainPlan& k, SpanIo& io) noexcept {
    // The high-pass of the first chunk and the tone stack of the last run on
    // their own, and the waveshaper's pipeline fills and drains once per
    // chunk: the chunk's length weighs one against the other.
    constexpr int chunkFrames = kChunkFrames;
    constexpr int stepFrames = kStep >> L;
    static_assert(L >= 1 && stepFrames >= 1 && (kStep & ((1 << L) - 1)) == 0, "a step is whole frames");
    const int frames = io.frames;
    const double drive = k.drive, coef = k.lp_coef;
    const int pre = static_cast<int>(k.pre_stages), post = static_cast<int>(k.post_stages);
    double hpBuffer[C][kSpanFrames];
    RateBuffers buffers[C];
    double* hpOut[C];
    double* top[C];
    double lp[C];
    HighPassRun<C> hp;
    ToneRun<C> tone;
    for (int c = 0; c < C; ++c) hpOut[c] = hpBuffer[c];
    BeginSpan<C>(io, hp, tone, lp, hpOut);
    for (int f = 0; f < Smaller(frames, chunkFrames); ++f) hp.Step(k, hpOut, f);
    int f0 = 0;
    for (; f0 < frames; f0 += chunkFrames) {
        const int n = Smaller(chunkFrames, frames - f0), subs = n << L;
        for (int c = 0; c < C; ++c) {
            ChannelState& s = *io.state[c];
            RateBuffers& r = buffers[c];
            HalfbandLevel* level[3] = {&s.level_a, &s.level_b, &s.level_c};
            r.Cut(n, L);
            // Outermost level first: c wraps b wraps a.
            Interpolate(*level[L - 1], hpOut[c] + f0, r.At(1), n);
            for (int d = 1; d < L; ++d) Interpolate(*level[L - 1 - d], r.At(d), r.At(d + 1), n << d);
            top[c] = r.At(L);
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
                    tone.Step(k, io.out, io.out, previous + j);
                }
                return;
            }
            for (int j = a; j < b; ++j) {
                if (next + j < nextEnd) hp.Step(k, hpOut, next + j);
                if (previous >= 0) tone.Step(k, io.out, io.out, previous + j);
            }
        };
        if (!k.low_pass) {
            for (int g = 0; g < subs; g += kGroup)
                for (int c = 0; c < C; ++c) ShapeGroup(top[c] + g, k.pre_stages, drive);
            side(0, chunkFrames);
        } else {
            // The waveshaper stages software-pipelined around the low-pass
            // (PipelineStages), the other recursions beside it.
            const int steps = (subs + kStep - 1) / kStep;
            for (int s = -(pre + 1); s < steps + post; ++s) {
                if (s >= 0 && s < steps) {
                    const int i0 = s * kStep;
                    if (both && i0 + kStep <= subs) {
                        // A frame's sub-samples through the low-pass, then
                        // that frame's place in the other two recursions,
                        // written out whole as in RunSpanStream.
#pragma GCC unroll 8
                        for (int j = 0; j < stepFrames; ++j) {
                            LowPassSubs<C>(lp, top, i0 + (j << L), i0 + ((j + 1) << L), coef);
                            hp.Step(k, hpOut, next + s * stepFrames + j);
                            tone.Step(k, io.out, io.out, previous + s * stepFrames + j);
                        }
                    } else {
                        LowPassSubs<C>(lp, top, i0, Smaller(i0 + kStep, subs), coef);
                        side(s * stepFrames, s * stepFrames + stepFrames);
                    }
                }
                PipelineStages<C>(top, s, steps, pre, post, drive);
            }
            side(steps * stepFrames, chunkFrames);
        }
        for (int c = 0; c < C; ++c) {
            ChannelState& s = *io.state[c];
            RateBuffers& r = buffers[c];
            HalfbandLevel* level[3] = {&s.level_a, &s.level_b, &s.level_c};
            for (int d = L - 1; d >= 1; --d) Decimate(*level[L - 1 - d], r.At(d + 1), r.At(d), n << d);
            Decimate(*level[L - 1], r.At(1), io.out[c] + f0, n);
        }
    }
    for (int f = f0 - chunkFrames; f < frames; ++f) tone.Step(k, io.out, io.out, f);
    EndSpan<C>(io, hp, tone, lp, k.low_pass);
}

// Without oversampling the span is one stream of steps of kStep frames,
// shaped in place. Step s of the loop runs the high-pass on step s + lead + 1,
// waveshaper stage st before the low-pass on step s + lead - st, the
// low-pass on step s, stage st after it on step s - 1 - st and the tone
// stack on step s - post - 1, so that every piece of work in a step is
// independent of the others and the three recursions and the vector work
// overlap.
template <int C>
void RunSpanStream(const ChainPlan& k, SpanIo& io) noexcept {
    const int frames = io.frames, steps = (frames + kStep - 1) / kStep;
    const double drive = k.drive, coef = k.lp_coef;
    double buffer[C][kSpanFrames + kGroup];
    double* b[C];
    double lp[C];
    HighPassRun<C> hp;
    ToneRun<C> tone;
    for (int c = 0; c < C; ++c) b[c] = buffer[c];
    BeginSpan<C>(io, hp, tone, lp, b);
    for (int c = 0; c < C; ++c)
        for (int i = frames; i < (frames + kGroup - 1) / kGroup * kGroup; ++i) b[c][i] = 0;
    auto highPass = [&](int f0, int f1) {
        for (int f = f0; f < f1; ++f) hp.Step(k, b, f);
    };
    auto toneStack = [&](int f0, int f1) {
        for (int f = f0; f < f1; ++f) tone.Step(k, b, io.out, f);
    };
    if (!k.low_pass) {
        highPass(0, frames);
        for (int g = 0; g < frames; g += kGroup)
            for (int c = 0; c < C; ++c) ShapeGroup(b[c] + g, k.pre_stages, drive);
        toneStack(0, frames);
    } else {
        const int pre = static_cast<int>(k.pre_stages), post = static_cast<int>(k.post_stages);
        const int lead = pre + 1, hpAhead = lead + 1, toneBehind = post + 1;
        for (int s = -hpAhead; s < steps + toneBehind; ++s) {
            const int h = s + hpAhead, t = s - toneBehind;
            if (t >= 0 && (h + 1) * kStep <= frames) {
                // Written out whole, so that the recursions' memories move
                // between registers by renaming rather than by copies.
#pragma GCC unroll 8
                for (int j = 0; j < kStep; ++j) {
                    hp.Step(k, b, h * kStep + j);
                    LowPassSubs<C>(lp, b, s * kStep + j, s * kStep + j + 1, coef);
                    tone.Step(k, b, io.out, t * kStep + j);
                }
            } else {
                if (h < steps) highPass(h * kStep, Smaller(frames, h * kStep + kStep));
                if (s >= 0 && s < steps) LowPassSubs<C>(lp, b, s * kStep, Smaller(frames, s * kStep + kStep), coef);
                if (t >= 0 && t < steps) toneStack(t * kStep, Smaller(frames, t * kStep + kStep));
            }
            PipelineStages<C>(b, s, steps, pre, post, drive);
        }
    }
    EndSpan<C>(io, hp, tone, lp, k.low_pass);
}

// clip_output without the library calls, as compare-selects (the vector
// minimum and maximum): a NaN fails the first comparison and clips to 0.99,
// as fmin gives it.
inline double Clip(double y) noexcept {
    const double upper = y < 0.99 ? y : 0.99;
    return upper > -0.99 ? upper : -0.99;
}

inline Vec Clip(Vec y) noexcept {
    const Vec upper = y < 0.99 ? y : Vec{} + 0.99;
    return upper > -0.99 ? upper : Vec{} - 0.99;
}

void Finish(const double* const* tone, double* left, double* right, int count, double gain, bool stereo) noexcept {
    int i = 0;
    if (stereo) {
        for (; i + kLanes <= count; i += kLanes) {
            Store(left + i, Clip(Load(tone[0] + i) * gain));
            Store(right + i, Clip(Load(tone[1] + i) * gain));
        }
        for (; i < count; ++i) left[i] = Clip(tone[0][i] * gain), right[i] = Clip(tone[1][i] * gain);
    } else {
        for (; i + kLanes <= count; i += kLanes) {
            const Vec y = Clip(Load(tone[0] + i) * gain);
            Store(left + i, y);
            Store(right + i, y);
        }
        for (; i < count; ++i) left[i] = right[i] = Clip(tone[0][i] * gain);
    }
}

void RunSpan(const ChainPlan& plan, SpanIo& io) noexcept {
    if (io.frames <= 0) return;
    const bool two = io.channels == 2;
    switch (plan.levels) {
        case 0: return two ? RunSpanStream<2>(plan, io) : RunSpanStream<1>(plan, io);
        case 1: return two ? RunSpanStaged<2, 1>(plan, io) : RunSpanStaged<1, 1>(plan, io);
        case 2: return two ? RunSpanStaged<2, 2>(plan, io) : RunSpanStaged<1, 2>(plan, io);
        default: return two ? RunSpanStaged<2, 3>(plan, io) : RunSpanStaged<1, 3>(plan, io);
    }
}

}  // namespace
