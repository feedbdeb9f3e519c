// The convolver's inner loops, built once per instruction set (SSE2, AVX2,
// AVX-512) and chosen at run time. Every output of every loop is computed
// by the same operations in the same order in a vector lane as in a
// scalar, so all sets give the same doubles.
#pragma once

#include <cstddef>

namespace cabinet {

struct Kernels {
    static constexpr std::size_t kGroup = 32, kStride = 2 * kGroup;
    // The first two radix-2 passes of a complex transform of m >= 4 points
    // as one radix-4 pass (their factors are 1 and -i).
    void (*first_passes)(double* wr, double* wi, std::size_t m) noexcept;
    // A radix-2 pass of span 2h (h >= 4) with h factors (cos, -sin), over
    // the first jn (<= h) butterflies of each span: a caller slices a pass
    // by offsetting the arrays and the factors.
    void (*pass)(const double* tc, const double* ts, double* wr, double* wi, std::size_t m, std::size_t h,
                 std::size_t jn) noexcept;
    // The passes of span 2h and 4h (h >= 4) together, with the factors of
    // span 2h (h of them) and of span 4h (2h); jn as for pass.
    void (*pass_pair)(const double* tc, const double* ts, const double* uc, const double* us, double* wr,
                      double* wi, std::size_t m, std::size_t h, std::size_t jn) noexcept;
    // The spectrum of 2m real points from the complex transform of their
    // m pairs, bins k0 + j and m - k0 - j for j < count, 1 <= k0, k0 + count
    // <= m / 2 + 1, with the factors cos and sin of 2 pi k / 2m: bin k0 + j
    // at lo_re[j], lo_im[j], bin m - k0 - j at hi_re[-j], hi_im[-j].
    void (*split)(const double* wr, const double* wi, const double* sc, const double* ss, double* lo_re,
                  double* lo_im, double* hi_re, double* hi_im, std::size_t m, std::size_t k0,
                  std::size_t count) noexcept;
    // One group of kGroup bins (kGroup real parts, then kGroup imaginary
    // parts) of the sum over count >= 1 partitions, in order, of x_k * h_k,
    // the first product as it is: x_k at x0 + k * kStride for k < n0, then
    // at x1 + (k - n0) * kStride; h_k at h + k * kStride.
    void (*multiply_sum)(const double* x0, std::size_t n0, const double* x1, const double* h, std::size_t count,
                         double* y) noexcept;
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
