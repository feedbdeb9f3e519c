// What the block form of the sample chain runs on: a coefficient set turned
// into loop bounds once per block, and one chunk of frames for a kernel.
// Each kernel is built for one instruction set; all give the same doubles.
#pragma once

#include "effect/sample_chain.h"

namespace fast_chain {

constexpr int kSpanFrames = 256;  // frames per kernel call
constexpr int kChunkFrames = 64;  // frames the oversampled form interpolates and decimates at a time
constexpr int kGroup = 32;        // sub-samples the waveshaper takes at once without a low-pass; buffers pad to whole groups

struct ChainPlan {
    int levels = 0;          // half-band levels around the waveshaper, 0..3
    long pre_stages = 0;     // stages up to the one the low-pass follows (all of them without a low-pass)
    long post_stages = 0;    // stages after the low-pass
    bool low_pass = false;
    double drive = 0, lp_coef = 0;
    double hp_b0 = 0, hp_b1 = 0, hp_b2 = 0, hp_a1 = 0, hp_a2 = 0;
    double tone_b0 = 0, tone_b1 = 0, tone_b2 = 0, tone_b3 = 0, tone_a1 = 0, tone_a2 = 0, tone_a3 = 0;
};

struct SpanIo {
    int channels = 1;  // 1 or 2
    int frames = 0;    // 1..kSpanFrames
    ChannelState* state[2] = {nullptr, nullptr};
    const double* in[2] = {nullptr, nullptr};
    double* out[2] = {nullptr, nullptr};  // tone-stack outputs, before the output gain (kSpanFrames each)
    // Set by the kernel: the first frame whose tone-stack output was not
    // finite, or frames. From there on the channel's state and outputs are
    // left to the caller.
    int stop[2] = {0, 0};
};

// One span through the chain, per instruction set (2, 4 and 8 lanes).
void RunSpanSse2(const ChainPlan& plan, SpanIo& io) noexcept;
void RunSpanAvx2(const ChainPlan& plan, SpanIo& io) noexcept;
void RunSpanAvx512(const ChainPlan& plan, SpanIo& io) noexcept;

// The output stage over count frames of tone-stack outputs: gain, then the
// clip at +-0.99 (a NaN clips to 0.99), to both outputs from left's in mono.
void FinishSse2(const double* const* tone, double* left, double* right, int count, double gain, bool stereo) noexcept;
void FinishAvx2(const double* const* tone, double* left, double* right, int count, double gain, bool stereo) noexcept;
void FinishAvx512(const double* const* tone, double* left, double* right, int count, double gain, bool stereo) noexcept;

}  // namespace fast_chain
