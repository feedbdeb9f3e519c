#include "effect/cabinet/fft.h"

#include <algorithm>

#include "effect/cabinet/kernels.h"

namespace cabinet {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// sin x and cos x for 0 <= x <= pi/4 from their Taylor series, to x^23 and
// x^22: the first term left out is below 1e-25. Horner's scheme in a fixed
// order, so every build gives the same doubles.
void SinCosSeries(double x, double& s, double& c) {
    const double x2 = x * x;
    double ps = 1.0, pc = 1.0;
    for (int k = 11; k >= 1; --k) {
        ps = 1.0 - ps * x2 / static_cast<double>((2 * k) * (2 * k + 1));
        pc = 1.0 - pc * x2 / static_cast<double>((2 * k - 1) * (2 * k));
    }
    s = x * ps;
    c = pc;
}

// cos and sin of 2 pi k / n through the octant and quadrant symmetries, so
// the series only ever sees [0, pi/4]; exact at the multiples of pi/2.
void Turn(std::size_t k, std::size_t n, double& c, double& s) {
    if (n < 8) {
        k *= 8 / n;
        n = 8;
    }
    k &= n - 1;
    const std::size_t quarter = n / 4, eighth = n / 8;
    const std::size_t q = k / quarter, r = k % quarter;
    double cq, sq;
    if (r <= eighth) {
        SinCosSeries(static_cast<double>(r) * (kTwoPi / static_cast<double>(n)), sq, cq);
    } else {
        SinCosSeries(static_cast<double>(quarter - r) * (kTwoPi / static_cast<double>(n)), cq, sq);
    }
    switch (q) {
        case 0: c = cq; s = sq; break;
        case 1: c = -sq; s = cq; break;
        case 2: c = -cq; s = -sq; break;
        default: c = sq; s = -cq; break;
    }
}

// From this many complex points on (work arrays of 32 KiB each, the first
// level cache's size) the inverse joins its bins in an order that keeps its
// scattered writes close together; below it the plain order is faster.
constexpr std::size_t kTiledJoin = 4096;

// Part `part` of `parts` of the items 0 .. count - 1.
struct Range {
    std::size_t from, to;
};
Range Slice(std::size_t count, int part, int parts) {
    const std::size_t p = static_cast<std::size_t>(part), n = static_cast<std::size_t>(parts);
    return {count * p / n, count * (p + 1) / n};
}

}  // namespace

double CosTurn(std::size_t k, std::size_t n) {
    double c, s;
    Turn(k, n, c, s);
    return c;
}

double SinTurn(std::size_t k, std::size_t n) {
    double c, s;
    Turn(k, n, c, s);
    return s;
}

RealFft::RealFft(int log2n) {
    log2n = std::clamp(log2n, kMinLog2, kMaxLog2);
    n_ = std::size_t{1} << log2n;
    m_ = n_ / 2;
    stages_ = log2n - 1;
    passes_ = m_ < 4 ? 1 : (stages_ + 1) / 2;
    reverse_.resize(m_);
    for (std::size_t i = 0; i < m_; ++i) {
        std::size_t r = 0;
        for (int b = 0; b < stages_; ++b) r |= ((i >> b) & 1u) << (stages_ - 1 - b);
        reverse_[i] = r;
    }
    // Stage h's factors e^(-2 pi i j / 2h), j < h, are the n-point turns at
    // j * n / 2h.
    stage_cos_.resize(m_);
    stage_sin_.resize(m_);
    for (std::size_t h = 1; h < m_; h *= 2) {
        for (std::size_t j = 0; j < h; ++j) {
            double c, s;
            Turn(j * (n_ / (2 * h)), n_, c, s);
            stage_cos_[h - 1 + j] = c;
            stage_sin_[h - 1 + j] = -s;
        }
    }
    split_cos_.resize(m_ / 2 + 1);
    split_sin_.resize(m_ / 2 + 1);
    for (std::size_t k = 0; k <= m_ / 2; ++k) Turn(k, n_, split_cos_[k], split_sin_[k]);
}

// One pass over the bit-reversed complex array: the first two radix-2
// passes as one radix-4 pass, then the others two at a time (spans 8 and
// 16, 32 and 64 ...), the last alone if their number is odd.
void RealFft::Stage(int pass, int part, int parts, double* wr, double* wi) const noexcept {
    if (m_ < 4) {  // a single radix-2 pass
        if (part != 0) return;
        const double ar = wr[0], ai = wi[0], br = wr[1], bi = wi[1];
        wr[0] = ar + br;
        wi[0] = ai + bi;
        wr[1] = ar - br;
        wi[1] = ai - bi;
        return;
    }
    const Kernels& kernels = ActiveKernels();
    if (pass == 0) {
        const Range g = Slice(m_ / 4, part, parts);
        kernels.first_passes(wr + 4 * g.from, wi + 4 * g.from, 4 * (g.to - g.from));
        return;
    }
    const std::size_t h = std::size_t{1} << (2 * pass);
    const bool pair = 4 * h <= m_;
    const std::size_t span = pair ? 4 * h : 2 * h, groups = m_ / span;
    // Whole groups to a part where there are enough of them, else a share
    // of every group's butterflies.
    std::size_t at = 0, length = m_, j0 = 0, jn = h;
    if (groups >= static_cast<std::size_t>(parts)) {
        const Range g = Slice(groups, part, parts);
        at = g.from * span;
        length = (g.to - g.from) * span;
    } else {
        const Range j = Slice(h, part, parts);
        j0 = j.from;
        jn = j.to - j.from;
    }
    if (jn == 0 || length == 0) return;
    const double* tc = stage_cos_.data() + (h - 1);
    const double* ts = stage_sin_.data() + (h - 1);
    if (pair)
        kernels.pass_pair(tc + j0, ts + j0, tc + h + j0, ts + h + j0, wr + at + j0, wi + at + j0, length, h, jn);
    else
        kernels.pass(tc + j0, ts + j0, wr + at + j0, wi + at + j0, length, h, jn);
}

// Forward: step 0 packs the even and odd samples as one complex signal of
// m points in bit-reversed order, steps 1 .. passes transform it, and the
// last step splits it into the spectrum of the n real points.
void RealFft::ForwardStepTo(int step, int part, int parts, const double* x, const Layout& out, double* wr,
                            double* wi) const noexcept {
    if (step == 0) {
        const Range share = Slice(m_, part, parts);
        for (std::size_t i = share.from; i < share.to; ++i) {
            const std::size_t r = reverse_[i];
            wr[i] = x[2 * r];
            wi[i] = x[2 * r + 1];
        }
    } else if (step <= passes_) {
        Stage(step - 1, part, parts, wr, wi);
    } else if (step == passes_ + 1) {
        // Z[k] = E[k] + i O[k] (the transforms of the even and the odd
        // samples); X[k] = E[k] + W^k O[k], X[m - k] = conj(E[k]) - W^-k conj(O[k]).
        const Range r = Slice(m_ / 2 + 1, part, parts);
        if (r.from == 0 && r.to > 0) {  // DC and Nyquist, from Z[0] alone
            const double a = wr[0], b = wi[0];
            const double er = 0.5 * (a + a), ei = 0.5 * (b - b);
            const double orr = 0.5 * (b + b), oi = 0.5 * (a - a);
            const double cr = split_cos_[0], sr = split_sin_[0];
            const double tr = cr * orr + sr * oi, ti = cr * oi - sr * orr;
            out.re[0] = er + tr;
            out.im[0] = ei + ti;
            out.re[out.Offset(m_)] = er - tr;
            out.im[out.Offset(m_)] = ti - ei;
        }
        // In runs of bins where both k and m - k stay within a group.
        const Kernels& kernels = ActiveKernels();
        for (std::size_t k = std::max<std::size_t>(r.from, 1); k < r.to;) {
            std::size_t count = r.to - k;
            if (out.stride != 0)
                count = std::min({count, kGroupBins - k % kGroupBins, (m_ - k) % kGroupBins + 1});
            const std::size_t lo = out.Offset(k), hi = out.Offset(m_ - k);
            kernels.split(wr, wi, split_cos_.data(), split_sin_.data(), out.re + lo, out.im + lo, out.re + hi,
                          out.im + hi, m_, k, count);
            k += count;
        }
    }
}

// Inverse: step 0 joins the spectrum's even and odd halves into the
// conjugated complex spectrum in bit-reversed order, the passes transform
// it, and the last step unpacks (and conjugates) the samples.
void RealFft::InverseStepFrom(int step, int part, int parts, const Layout& in, double* x, bool half, double* wr,
                              double* wi) const noexcept {
    if (step == 0) {
        if (part == 0) {
            const double p = in.re[0], q = in.im[0], r = in.re[in.Offset(m_)], s = in.im[in.Offset(m_)];
            const double er = p + r, ei = q - s, orr = p - r, oi = q + s;
            wr[0] = er - oi;
            wi[0] = -(ei + orr);
        }
        // Bins k and m - k (1 <= k <= m / 2) into their bit-reversed places.
        auto join = [&](std::size_t k) {
            const std::size_t lo = in.Offset(k), hi = in.Offset(m_ - k);
            const double p = in.re[lo], q = in.im[lo], r = in.re[hi], s = in.im[hi];
            const double er = p + r, ei = q - s, dr = p - r, di = q + s;
            const double cr = split_cos_[k], sr = split_sin_[k];
            const double orr = cr * dr - sr * di, oi = cr * di + sr * dr;
            wr[reverse_[k]] = er - oi;
            wi[reverse_[k]] = -(ei + orr);
            if (k != m_ - k) {
                wr[reverse_[m_ - k]] = er + oi;
                wi[reverse_[m_ - k]] = -(orr - ei);
            }
        };
        if (m_ < kTiledJoin) {
            const Range share = Slice(m_ / 2, part, parts);
            for (std::size_t k = share.from + 1; k <= share.to; ++k) join(k);
            return;
        }
        // The bins with the same low bits together: their reversed places,
        // and their mirrors', share as many high bits, so the scattered
        // writes of a large transform stay within a few pages at a time.
        // That is every k below m / 2 once, j below m / 2 the bin
        // 2^low (j mod rows) + j / rows; m / 2 comes last.
        const int low = std::max(3, stages_ - 9), shift = stages_ - 1 - low;
        const std::size_t rows = std::size_t{1} << shift;
        const Range share = Slice(m_ / 2, part, parts);
        for (std::size_t j = std::max<std::size_t>(share.from, 1); j < share.to; ++j)
            join(((j & (rows - 1)) << low) + (j >> shift));
        if (share.to == m_ / 2 && share.from < share.to) join(m_ / 2);
    } else if (step <= passes_) {
        Stage(step - 1, part, parts, wr, wi);
    } else if (step == passes_ + 1) {
        const std::size_t from = half ? m_ / 2 : 0;
        const Range r = Slice(m_ - from, part, parts);
        for (std::size_t t = r.from; t < r.to; ++t) {
            x[2 * t] = wr[from + t];
            x[2 * t + 1] = -wi[from + t];
        }
    }
}

void RealFft::ForwardStep(int step, int part, int parts, const double* x, double* re, double* im, double* wr,
                          double* wi) const noexcept {
    ForwardStepTo(step, part, parts, x, Layout{re, im, 0}, wr, wi);
}

void RealFft::InverseStep(int step, int part, int parts, const double* re, const double* im, double* x, double* wr,
                          double* wi) const noexcept {
    // Read only.
    InverseStepFrom(step, part, parts, Layout{const_cast<double*>(re), const_cast<double*>(im), 0}, x, false, wr, wi);
}

void RealFft::ForwardStepGrouped(int step, int part, int parts, const double* x, double* spectrum,
                                 std::size_t stride, double* wr, double* wi) const noexcept {
    ForwardStepTo(step, part, parts, x, Layout{spectrum, spectrum + kGroupBins, stride}, wr, wi);
}

void RealFft::InverseStepGroupedHalf(int step, int part, int parts, const double* spectrum, std::size_t stride,
                                     double* half, double* wr, double* wi) const noexcept {
    double* s = const_cast<double*>(spectrum);  // read only
    InverseStepFrom(step, part, parts, Layout{s, s + kGroupBins, stride}, half, true, wr, wi);
}

void RealFft::Forward(const double* x, double* re, double* im, double* wr, double* wi) const noexcept {
    for (int step = 0; step < Steps(); ++step) ForwardStep(step, 0, 1, x, re, im, wr, wi);
}

void RealFft::Inverse(const double* re, const double* im, double* x, double* wr, double* wi) const noexcept {
    for (int step = 0; step < Steps(); ++step) InverseStep(step, 0, 1, re, im, x, wr, wi);
}

}  // namespace cabinet
