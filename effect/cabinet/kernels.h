// The convolver's inner loops, built once per instruction set (SSE2, AVX2,
// AVX-512) and chosen at run time. Every output of every loop is computed
// by the same operations in the same order in a vector lane as in a
// scalar, so all sets give the same doubles.
#pragma once

#include <cstddef>

namespace cabinet {

struct Kernels {
    // The first two radix-2 passes of a complex transform of m >= 4 points
    // as one radix-4 pass (their factors are 1 and -i).
    void (*first_passes)(double* wr, double* wi, std::size_t m) noexcept;
    // A radix-2 pass of span 2h (h >= 4) with h factors (cos, -sin), over
    // the first jn (<= h) butterflies of each span: a caller slices a pass
    // by offsetting the arrays and the factors.
    void (*pass)(const double* tc, const double* ts, double* wr, double* wi, std::size_t m, std::size_t h,
                 std::size_t jn) noexcept;
    // y = x * h (first) or y += x * h over bins complex values.
    // The passes of span 2h and 4h (h >= 4) together, with the factors of
    // span 2h (h of them) and of span 4h (2h); jn as for pass.
    void (*pass_pair)(const double* tc, const double* ts, const double* uc, const double* us, double* wr,
                      double* wi, std::size_t m, std::size_t h, std::size_t jn) noexcept;
    // The spectrum of 2m real points from the complex transform of their
    // m pairs, bins k and m - k for 1 <= k0 <= k < k1 <= m / 2 + 1, with the
    // factors cos and sin of 2 pi k / 2m.
    void (*split)(const double* wr, const double* wi, const double* sc, const double* ss, double* re, double* im,
                  std::size_t m, std::size_t k0, std::size_t k1) noexcept;
    void (*multiply_add)(const double* xr, const double* xi, const double* hr, const double* hi, double* yr,
                         double* yi, std::size_t bins, bool first) noexcept;
    // Four of multiply_add in one sweep (the same sums) over count bins:
    // x[p] and h[p] each point to real parts, their imaginary parts stride
    // further on.
    void (*multiply_add4)(const double* const* x, const double* const* h, double* yr, double* yi, std::size_t stride,
                          std::size_t count, bool first) noexcept;
    // acc[n] = sum over m < taps of head[m] * x[n - m], n < count, in tap
    // order, x[n] at window[n].
    void (*head)(const double* head, std::size_t taps, const double* window, double* acc, int count) noexcept;
};

enum class KernelSet : int { kSse2 = 0, kAvx2 = 1, kAvx512 = 2 };

bool KernelSetAvailable(KernelSet set) noexcept;
// [any thread] The set in use: the widest available, unless chosen; one the
// processor lacks is ignored.
void SelectKernelSet(KernelSet set) noexcept;
KernelSet SelectedKernelSet() noexcept;
const Kernels& ActiveKernels() noexcept;

extern const Kernels kKernelsSse2, kKernelsAvx2, kKernelsAvx512;

}  // namespace cabinet
