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
inline constexpr int kSteepLevels = 3;
inline constexpr SteepDesign kSteepDesigns[kSteepLevels] = {
    {steep_taps::kSteepOuter, 96}, {steep_taps::kSteepMiddle, 16}, {steep_taps::kSteepInner, 8}};

namespace {

// The most inputs one call takes: a chunk of 64 frames at 4x, into the
// innermost level of 8x.
constexpr int kSteepMaxCount = 256;

// count inputs to 2 count outputs: output 2n + p is the sum over taps
// i = 2 j + p of 2 h[i] x[n - j].
[[maybe_unused]] void SteepInterpolate(SteepLevel& s, const SteepDesign& d, const double* src, double* dst,
                                       int count) noexcept {
    const int phase = d.count / 2, past = phase - 1;
    double w[SteepLevel::kMaxTaps / 2 + kSteepMaxCount];
    for (int i = 0; i < past; ++i) w[i] = s.up[i];
    for (int n = 0; n < count; ++n) w[past + n] = src[n];
    const double* x = w + past;
    for (int p = 0; p < 2; ++p) {
        const double g0 = 2 * d.taps[p];
        for (int n = 0; n < count; ++n) dst[2 * n + p] = g0 * x[n];
        for (int j = 1; j < phase; ++j) {
            const double g = 2 * d.taps[2 * j + p];
            for (int n = 0; n < count; ++n) dst[2 * n + p] = dst[2 * n + p] + g * x[n - j];
        }
    }
    for (int i = 0; i < past; ++i) s.up[i] = w[count + i];
}

// 2 count inputs to count outputs: output m is the sum over taps i of
// h[i] z[2 m - i]; the odd input of each pair waits for the next output.
[[maybe_unused]] void SteepDecimate(SteepLevel& s, const SteepDesign& d, const double* src, double* dst,
                                    int count) noexcept {
    const int past = d.count - 1;
    double w[SteepLevel::kMaxTaps + 2 * kSteepMaxCount];
    for (int i = 0; i < past; ++i) w[i] = s.down[i];
    for (int n = 0; n < 2 * count; ++n) w[past + n] = src[n];
    const double* z = w + past;
    const double h0 = d.taps[0];
    for (int m = 0; m < count; ++m) dst[m] = h0 * z[2 * m];
    for (int i = 1; i < d.count; ++i) {
        const double h = d.taps[i];
        for (int m = 0; m < count; ++m) dst[m] = dst[m] + h * z[2 * m - i];
    }
    for (int i = 0; i < past; ++i) s.down[i] = w[2 * count + i];
}

}  // namespace
