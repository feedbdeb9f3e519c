// The High quality resampling: at each 2x level an FIR interpolator and the
// matching decimator (effect/steep_taps.h, outermost level first), run over
// a count of samples at a time. The plain chain calls them one base sample
// at a time, the block chain a chunk at a time; every output is the same
// sum, tap by tap in the same order, so both give the same doubles.
//
// The functions have internal linkage: the block chain includes this file
// in code built for several instruction sets, and no build may stand in
// for another's.
#pragma once

#include "effect/steep_taps.h"

// One level's memories: the newest past inputs of the interpolator and of
// the decimator, oldest first.
struct SteepLevel {
    static constexpr int kMaxTaps = 96;
    double up[kMaxTaps / 2] = {};
    double down[kMaxTaps] = {};
};

// The levels' filters, outermost (base rate to 2x) first.
struct SteepDesign {
    const double* taps;
    int count;
};
// The fourth, the core, runs only at 8x: the waveshaper at 16x inside it.
inline constexpr int kSteepLevels = 4;
inline constexpr SteepDesign kSteepDesigns[kSteepLevels] = {{steep_taps::kSteepOuter, 72},
                                                            {steep_taps::kSteepMiddle, 16},
                                                            {steep_taps::kSteepInner, 8},
                                                            {steep_taps::kSteepCore, 6}};

namespace {

// The most inputs one call takes: a chunk of 64 frames at 8x, into the
// core level.
constexpr int kSteepMaxCount = 512;
// Outputs summed side by side, their sums held in registers across the taps:
// kSteepBlock outputs as vectors of kSteepLanes, the block chain's vector
// width where it includes this file (any width gives the same doubles: each
// lane is one output's own sum).
constexpr int kSteepBlock = 32;
#ifdef FAST_CHAIN_LANES
constexpr int kSteepLanes = FAST_CHAIN_LANES;
#else
constexpr int kSteepLanes = 2;
#endif
static_assert(kSteepBlock % kSteepLanes == 0, "a block is whole vectors");
typedef double SteepVec __attribute__((vector_size(kSteepLanes * 8)));

inline SteepVec SteepLoad(const double* p) noexcept {
    SteepVec v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// The filters read only what they wrote before, which the compiler cannot
// always follow through the tap sources.
#pragma GCC diagnostic push
#ifndef __clang__  // a warning of g++'s only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// count outputs, to dst[n * stride]: output n is the sum over taps j of
// c[j] source(j)[n], taken in tap order (the first product, then each
// next one added), whether it is made in a block or alone.
template <int Stride, class Source>
inline void SteepSum(const double* c, int taps, Source source, double* dst, int count) noexcept {
    constexpr int kVectors = kSteepBlock / kSteepLanes;
    int n = 0;
    if (count >= kSteepBlock) {
        // Each tap's run looked up once: a block then reads plain runs
        // through plain pointers, whole vectors at a time.
        const double* run[SteepLevel::kMaxTaps];
        for (int j = 0; j < taps; ++j) run[j] = source(j);
        for (; n + kSteepBlock <= count; n += kSteepBlock) {
            SteepVec sum[kVectors];
            const double* first = run[0] + n;
            for (int v = 0; v < kVectors; ++v) sum[v] = c[0] * SteepLoad(first + v * kSteepLanes);
            for (int j = 1; j < taps; ++j) {
                const double cj = c[j];
                const double* term = run[j] + n;
                for (int v = 0; v < kVectors; ++v) sum[v] = sum[v] + cj * SteepLoad(term + v * kSteepLanes);
            }
            if constexpr (Stride == 1) {
                for (int v = 0; v < kVectors; ++v) __builtin_memcpy(dst + n + v * kSteepLanes, &sum[v], sizeof sum[v]);
            } else {
                for (int v = 0; v < kVectors; ++v)
                    for (int l = 0; l < kSteepLanes; ++l) dst[(n + v * kSteepLanes + l) * Stride] = sum[v][l];
            }
        }
    }
    for (; n < count; ++n) {
        double sum = c[0] * source(0)[n];
        for (int j = 1; j < taps; ++j) sum = sum + c[j] * source(j)[n];
        dst[n * Stride] = sum;
    }
}

// count inputs to 2 count outputs: output 2n + p is the sum over taps
// i = 2 j + p of 2 h[i] x[n - j].
[[maybe_unused]] void SteepInterpolate(SteepLevel& s, const SteepDesign& d, const double* src, double* dst,
                                       int count) noexcept {
    const int phase = d.count / 2, past = phase - 1;
    double w[SteepLevel::kMaxTaps / 2 + kSteepMaxCount];
    for (int i = 0; i < past; ++i) w[i] = s.up[i];
    for (int n = 0; n < count; ++n) w[past + n] = src[n];
    const double* x = w + past;
    double g[SteepLevel::kMaxTaps / 2];
    for (int p = 0; p < 2; ++p) {
        for (int j = 0; j < phase; ++j) g[j] = 2 * d.taps[2 * j + p];
        SteepSum<2>(g, phase, [x](int j) { return x - j; }, dst + p, count);
    }
    for (int i = 0; i < past; ++i) s.up[i] = w[count + i];
}

// 2 count inputs to count outputs: output m is the sum over taps i of
// h[i] z[2 m - i]; the odd input of each pair waits for the next output.
// The inputs are split by parity first, so each tap reads a plain run:
// z[2 m - i] is even[m - i / 2] for even i, odd[m - (i + 1) / 2] for odd i.
[[maybe_unused]] void SteepDecimate(SteepLevel& s, const SteepDesign& d, const double* src, double* dst,
                                    int count) noexcept {
    const int past = d.count - 1;
    constexpr int kHalfPast = SteepLevel::kMaxTaps / 2;
    double even[kHalfPast + kSteepMaxCount], odd[kHalfPast + kSteepMaxCount];
    // z[k] for k from -past: the memories (z[-past + i] is down[i]), then
    // the inputs; split without a test per sample.
    const int evenPast = past / 2, oddPast = (past + 1) / 2;  // z[-2], z[-4].. and z[-1], z[-3]..
    for (int k = -evenPast; k < 0; ++k) even[kHalfPast + k] = s.down[past + 2 * k];
    for (int k = -oddPast; k < 0; ++k) odd[kHalfPast + k] = s.down[past + 2 * k + 1];
    for (int k = 0; k < count; ++k) {
        even[kHalfPast + k] = src[2 * k];
        odd[kHalfPast + k] = src[2 * k + 1];
    }
    const double* e = even + kHalfPast;
    const double* o = odd + kHalfPast;
    SteepSum<1>(d.taps, d.count, [e, o](int i) { return i % 2 == 0 ? e - i / 2 : o - (i + 1) / 2; }, dst, count);
    // The newest past inputs for the next call: z[2 count - past] on.
    const int kept = 2 * count < past ? 2 * count : past, older = past - kept;
    for (int i = 0; i < older; ++i) s.down[i] = s.down[i + kept];
    for (int i = 0; i < kept; ++i) s.down[older + i] = src[2 * count - kept + i];
}

#pragma GCC diagnostic pop

}  // namespace
