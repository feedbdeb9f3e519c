// What the block form of the sample chain runs on: a coefficient set turned
// into loop bounds once per block, and one span of frames for a kernel.
// Each kernel is built for one instruction set; all give the same doubles.
//
// The block chain's words for runs of samples, largest first:
//   span        what one kernel call takes: 1..kSpanFrames frames, at most
//               one sample run of the runtime (runtime/sample_run.h).
//   chunk       with oversampling, a span is taken kChunkFrames frames at a
//               time; each chunk is interpolated up through its levels,
//               shaped and decimated down again whole.
//   level       one 2x half-band stage (interpolator and decimator); 0 to 3
//               levels for off, 2x, 4x and 8x (High: 0, 1, 2 and 4).
//   sub-sample  a sample at the rate the waveshaper runs at: a frame has
//               2^levels of them (one without oversampling).
//   group       kGroup sub-samples that the waveshaper stages take together
//               when no low-pass sits between them; buffers are padded with
//               zeros to whole groups.
//   step        kStep sub-samples (16 with four levels, one frame): what
//               the pipelined forms advance by when a low-pass sits between
//               the stages. One loop step runs the low-pass on one step and
//               waveshaper stages on others.
// So a span (256 frames) is split twice: into chunks of 64 frames, and
// each chunk's sub-samples into steps of 8 (or groups of 32).
#pragma once

#include "effect/sample_chain.h"
#include "runtime/sample_run.h"

namespace fast_chain {

constexpr int kSpanFrames = kSampleRunFrames;  // frames per kernel call at most: one sample run, whole
constexpr int kChunkFrames = 64;               // frames per chunk
constexpr int kGroup = 32;                     // sub-samples per group
constexpr int kStep = 8;                       // sub-samples per step
static_assert(kGroup % kStep == 0, "a group is whole steps, so steps never run past the padding");

struct ChainPlan : HighPassCoefficients, ToneStackCoefficients, GateCoefficients {
    int levels = 0;          // levels around the waveshaper: 0..3 half-bands, or 0..2 and 4 of High's
    long pre_stages = 0;     // stages up to the one the low-pass follows (all of them without a low-pass)
    long post_stages = 0;    // stages after the low-pass
    bool low_pass = false;
    bool high = false;       // High quality's levels in place of the half-bands
    bool gate = false;       // the noise gate runs: its gains, from the high-pass, into the tone stack
    double drive = 0, lp_coef = 0;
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

// One span through the chain, per instruction set (2, 4 and 8 lanes):
// without the gate, and with it (plan.gate).
void RunSpanSse2(const ChainPlan& plan, SpanIo& io) noexcept;
void RunSpanAvx2(const ChainPlan& plan, SpanIo& io) noexcept;
void RunSpanAvx512(const ChainPlan& plan, SpanIo& io) noexcept;
void RunGatedSpanSse2(const ChainPlan& plan, SpanIo& io) noexcept;
void RunGatedSpanAvx2(const ChainPlan& plan, SpanIo& io) noexcept;
void RunGatedSpanAvx512(const ChainPlan& plan, SpanIo& io) noexcept;

// The output stage over count frames of tone-stack outputs: gain, then the
// clip at +-0.99 (a NaN clips to 0.99), to both outputs from left's in mono.
void FinishSse2(const double* const* tone, double* left, double* right, int count, double gain, bool stereo) noexcept;
void FinishAvx2(const double* const* tone, double* left, double* right, int count, double gain, bool stereo) noexcept;
void FinishAvx512(const double* const* tone, double* left, double* right, int count, double gain, bool stereo) noexcept;

}  // namespace fast_chain
