/*
 * Runs the preamp's sample chain over a block in place, using the kernels for the selected
 * instruction set. Each call condenses the coefficients into one plan, then works in spans of at
 * most kSpanFrames: a kernel fills the tone buffers, and the output level and optional clip are
 * applied on the way back to left and right. Filter state and level glide belong to the caller and
 * carry on from span to span. The selected instruction set is shared by all callers.
 */
#include "effect/fast_chain.h"

#include <atomic>
#include <cmath>

#include "effect/fast_chain_plan.h"
#include "runtime/conventions.h"

namespace fast_chain {
namespace {

// The processor's features, read once when the module loads.
Isa Widest() noexcept {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // Needed because this runs during static initialisation, possibly before the compiler's
    // runtime has filled in the processor data.
    __builtin_cpu_init();
    // Widest first: a processor with AVX-512 reports AVX2 as well, so the opposite order would
    // stop at AVX2.
    if (__builtin_cpu_supports("avx512f")) return Isa::kAvx512;
    if (__builtin_cpu_supports("avx2")) return Isa::kAvx2;
#endif
    return Isa::kSse2;
}

const Isa kWidest = Widest();
// Must stay below kWidest, since initialisation follows the order of definition.
std::atomic<int> selected{static_cast<int>(kWidest)};

struct Kernel {
    void (*run)(const ChainPlan&, SpanIo&) noexcept;
    void (*run_gated)(const ChainPlan&, SpanIo&) noexcept;
    void (*finish)(const double* const*, double*, double*, int, double, bool) noexcept;
};
// Indexed by the numeric value of Isa, so the rows must follow that numbering. IsaAvailable relies
// on the same ascending order.
constexpr Kernel kKernels[3] = {{RunSpanSse2, RunGatedSpanSse2, FinishSse2},
                                {RunSpanAvx2, RunGatedSpanAvx2, FinishAvx2},
                                {RunSpanAvx512, RunGatedSpanAvx512, FinishAvx512}};

// The stage loop's bounds as RepeatCount and IsEqual decide them: stage
// numbers count up from 0 exactly, so at most the nearest whole number to
// lp_stage can match it.
ChainPlan MakePlan(const Coefficients& k) noexcept {
    ChainPlan p;
    p.high = !IsEqual(k.high_quality, 0);
    p.levels = p.high ? HighLevels(k.os_index) : StandardLevels(k.os_index);
    long passes = 0;
    // A NaN or a count below 1 leaves no passes. Testing the cap before the cast keeps a huge
    // count from overflowing long.
    if (k.stage_count >= 1.0)
        passes = k.stage_count >= static_cast<double>(kLoopCap) ? kLoopCap : static_cast<long>(k.stage_count);
    p.pre_stages = passes;
    double nearest = std::floor(k.lp_stage + 0.5);
    // With 9 stages lp_stage is 6, so stages 0 to 6 run before the low-pass (pre_stages 7) and two
    // after it. With 2 stages lp_stage is -1, nothing matches, and both run with no low-pass.
    if (nearest >= 0 && nearest < static_cast<double>(passes) && IsEqual(nearest, k.lp_stage)) {
        p.low_pass = true;
        p.pre_stages = static_cast<long>(nearest) + 1;
        p.post_stages = passes - p.pre_stages;
    }
    p.drive = k.drive;
    p.lp_coef = k.lp_coef;
    static_cast<HighPassCoefficients&>(p) = k;
    static_cast<ToneStackCoefficients&>(p) = k;
    p.gate = k.gate_on != 0;
    static_cast<GateCoefficients&>(p) = k;
    return p;
}

}  // namespace

bool IsaAvailable(Isa isa) noexcept { return static_cast<int>(isa) <= static_cast<int>(kWidest); }

Isa SelectedIsa() noexcept { return static_cast<Isa>(selected.load(std::memory_order_relaxed)); }

void SelectIsa(Isa isa) noexcept {
    // A request for more than the processor has is ignored, keeping the current selection and
    // avoiding illegal instructions.
    if (IsaAvailable(isa)) selected.store(static_cast<int>(isa), std::memory_order_relaxed);
}

const char* IsaName(Isa isa) noexcept {
    switch (isa) {
        case Isa::kSse2: return "sse2";
        case Isa::kAvx2: return "avx2";
        case Isa::kAvx512: return "avx512";
    }
    return "?";
}

void process_block(const Coefficients& k, OutputLevel& level, ChannelState& left_state, ChannelState& right_state,
                   double* left, double* right, int frames, bool clipped) noexcept {
    const ChainPlan plan = MakePlan(k);
    // Read once, so a change of selection takes effect at the next block and never between two
    // spans.
    const Kernel kernel = kKernels[selected.load(std::memory_order_relaxed)];
    const auto run = plan.gate ? kernel.run_gated : kernel.run;
    const bool stereo = !IsEqual(k.stereo_on, 0);
    double tone[2][kSpanFrames];
    SpanIo io;
    io.channels = stereo ? 2 : 1;
    io.state[0] = &left_state;
    io.state[1] = &right_state;
    io.out[0] = tone[0];
    io.out[1] = tone[1];
    double* io_buffers[2] = {left, right};
    for (int start = 0; start < frames; start += kSpanFrames) {
        const int n = frames - start < kSpanFrames ? frames - start : kSpanFrames;
        io.frames = n;
        io.in[0] = left + start;
        io.in[1] = right + start;
        run(plan, io);
        // A channel that ran away is cleared at that frame and goes on from
        // silence in the plain chain until the span ends.
        for (int c = 0; c < io.channels; ++c) {
            // A stop of n or more means the whole span went through. With n = 64 and stop = 10,
            // frame 10 becomes 0 and frames 11 to 63 are computed again. That needs the original
            // input, so it has to come before the output overwrites left and right.
            int stop = io.stop[c];
            if (stop >= n) continue;
            ChannelState& s = *io.state[c];
            s = ChannelState{};
            tone[c][stop] = 0;
            for (int i = stop + 1; i < n; ++i) tone[c][i] = process_channel(k, s, io_buffers[c][start + i]);
        }
        // Frames within a level glide take their gains one by one; the rest
        // of the span stands at the level the glide ended on.
        const int gliding = level.FramesLeft() < n ? level.FramesLeft() : n;
        if (!clipped) {
            for (int i = 0; i < n; ++i) {
                // Next() is called once per frame, not per channel, so both sides share one gain
                // and the glide keeps its length.
                const double gain = i < gliding ? level.Next() : level.Current();
                left[start + i] = tone[0][i] * gain;
                right[start + i] = stereo ? tone[1][i] * gain : left[start + i];
            }
            continue;
        }
        for (int i = 0; i < gliding; ++i) {
            const double gain = level.Next();
            left[start + i] = clip_output(tone[0][i] * gain);
            right[start + i] = stereo ? clip_output(tone[1][i] * gain) : left[start + i];
        }
        const double* const rest[2] = {tone[0] + gliding, tone[1] + gliding};
        // Takes a single gain for all its frames, which is why the glide is dealt with first.
        // Current() is read after those Next() calls.
        kernel.finish(rest, left + start + gliding, right + start + gliding, n - gliding, level.Current(), stereo);
    }
}

void clip_block(double* left, double* right, int frames) noexcept {
    if (frames <= 0) return;
    const double* const samples[2] = {left, right};
    // Source and destination are the same buffers here, so every finish kernel has to work in
    // place. The gain of 1.0 leaves only the clip.
    kKernels[selected.load(std::memory_order_relaxed)].finish(samples, left, right, frames, 1.0, true);
}

}  // namespace fast_chain
