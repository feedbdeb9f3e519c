// A real-input transform of n = 2^k points (4 <= n <= 2^17), the same
// doubles on every build: its twiddle factors come from our own series in
// + - * / (never the system's sin and cos), and every butterfly adds in the
// same order whatever the vector width. A plan is immutable once made and
// may be shared by any number of threads; the caller owns all buffers.
//
// The transform runs whole (Forward, Inverse) or one step at a time
// (ForwardStep, InverseStep, Steps() of each, each O(n)), and each step in
// as many equal parts as wanted, so that a caller can spread a large
// transform over several audio blocks. The parts give the same doubles as
// the whole.
#pragma once

#include <cstddef>
#include <vector>

namespace cabinet {

// cos(2 pi k / n) and sin(2 pi k / n), from a series on [0, pi/4] and the
// octant symmetries; n a power of two, 0 <= k < n.
double CosTurn(std::size_t k, std::size_t n);
double SinTurn(std::size_t k, std::size_t n);

class RealFft {
public:
    static constexpr int kMinLog2 = 2, kMaxLog2 = 17;

    // n = 2^log2n, log2n clamped to [kMinLog2, kMaxLog2].
    explicit RealFft(int log2n);

    std::size_t Size() const { return n_; }
    // The spectrum's bins, n / 2 + 1 (DC to Nyquist), held as separate real
    // and imaginary arrays.
    std::size_t Bins() const { return m_ + 1; }
    // The length of each of the two work arrays a transform needs.
    std::size_t WorkSize() const { return m_; }
    int Steps() const { return passes_ + 2; }

    // X[k] = sum x[t] e^(-2 pi i k t / n) for k = 0 .. n/2. The work arrays
    // hold the state between steps; none of the arrays may overlap.
    void Forward(const double* x, double* re, double* im, double* work_re, double* work_im) const noexcept;
    // Part `part` of `parts` of a step; the parts of a step in any order,
    // all of them before the next step.
    void ForwardStep(int step, int part, int parts, const double* x, double* re, double* im, double* work_re,
                     double* work_im) const noexcept;

    // The unscaled inverse: x[t] = sum over all n bins of X[k] e^(2 pi i k t / n),
    // the upper bins taken as the conjugates of the lower ones; that is, n
    // times the signal Forward was given.
    void Inverse(const double* re, const double* im, double* x, double* work_re, double* work_im) const noexcept;
    void InverseStep(int step, int part, int parts, const double* re, const double* im, double* x, double* work_re,
                     double* work_im) const noexcept;

    // The spectrum in groups, for sweeping one group of bins over many
    // spectra: bins 32g .. 32g + 31 at spectrum + g * stride (stride >= 64),
    // their 32 real parts, then their 32 imaginary parts (from n = 64 on,
    // the last group holds the Nyquist bin alone, first).
    static constexpr std::size_t kGroupBins = 32;
    std::size_t Groups() const { return m_ / kGroupBins + 1; }
    // As ForwardStep, into the grouped spectrum: the same doubles.
    void ForwardStepGrouped(int step, int part, int parts, const double* x, double* spectrum, std::size_t stride,
                            double* work_re, double* work_im) const noexcept;
    // As InverseStep, from the grouped spectrum, with only the second half
    // of the signal written: x[n / 2 + t] into half[t].
    void InverseStepGroupedHalf(int step, int part, int parts, const double* spectrum, std::size_t stride,
                                double* half, double* work_re, double* work_im) const noexcept;

private:
    // Where a spectrum's bins are: bin k's real part at re + Offset(k), its
    // imaginary part as far on from im; stride 0 is two plain arrays.
    struct Layout {
        double* re;
        double* im;
        std::size_t stride;
        std::size_t Offset(std::size_t k) const {
            return stride == 0 ? k : (k / kGroupBins) * stride + k % kGroupBins;
        }
    };
    void Stage(int pass, int part, int parts, double* wr, double* wi) const noexcept;
    void ForwardStepTo(int step, int part, int parts, const double* x, const Layout& out, double* wr,
                       double* wi) const noexcept;
    void InverseStepFrom(int step, int part, int parts, const Layout& in, double* x, bool half, double* wr,
                         double* wi) const noexcept;

    std::size_t n_ = 0, m_ = 0;  // real points, complex points (n / 2)
    int stages_ = 0;             // log2(m)
    int passes_ = 0;             // over the complex array: radix-4 first, then radix-2
    std::vector<std::size_t> reverse_;        // bit reversal of log2(m) bits
    std::vector<double> stage_cos_, stage_sin_;  // per stage h: h factors from offset h - 1
    std::vector<double> split_cos_, split_sin_;  // e^(-2 pi i k / n) for k <= m / 2, unsigned
};

}  // namespace cabinet
