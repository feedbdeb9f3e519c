// The resampler's design, in units of the lower of the two rates, L:
//   passband     to 0.4536 L (20 kHz at 44.1 kHz), ripple under 1e-4 dB
//   stopband     from 0.5 L, the lower rate's Nyquist: 110 dB down
//   transition   0.0464 L, cutoff at its middle, 0.4768 L
//   window       Kaiser, beta = 0.1102 (110 - 8.7) = 11.16; Kaiser's estimate
//                of the length, (110 - 7.95) / (2.285 * 2 pi 0.0464) = 153
//                taps, rounded up to 160: 80 periods of L each side
// The kernel is centred on each output sample's exact position in the input
// (no delay) and sums every input sample within its half-width, which is 80
// periods of L in input samples (80 from up-sampling, 80 from / to down).
// Between whole-number rates the positions repeat after P = to / gcd
// outputs, so the P rows of weights are made once; otherwise each output's
// row is made where it is used. The arithmetic runs in one fixed order on
// every build. Measured (cabinet_tests, resample_bench): the passband within
// 3e-5 dB, sines above the output's Nyquist at -115 dB or lower, images
// -118 dB or lower; a 2 s response from 384 to 48 kHz in about 55 ms.
#include "effect/cabinet/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace cabinet {

namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kCutoff = 0.4768;  // of the lower rate
constexpr double kBeta = 11.16;
constexpr double kHalfWidth = 80;  // in periods of the lower rate
// Rows of weights kept for whole-number rates at most (16 MB of doubles).
constexpr std::int64_t kMostTableWeights = std::int64_t{1} << 21;

// 1 / ((2k)(2k + 1)) for k = 1 to 13: sin x = x (1 - x^2/(2 3) (1 - x^2/(4 5) (...))).
constexpr double SineStep(int k) { return 1.0 / ((2.0 * k) * (2.0 * k + 1.0)); }
constexpr double kSineSteps[] = {SineStep(1),  SineStep(2),  SineStep(3),  SineStep(4), SineStep(5),
                                 SineStep(6),  SineStep(7),  SineStep(8),  SineStep(9), SineStep(10),
                                 SineStep(11), SineStep(12), SineStep(13)};

// 1 / k^2 for k = 0 to 63 (0 unused): I0's term k is term k - 1 times q / k^2.
struct BesselSteps {
    double step[64] = {};
    constexpr BesselSteps() {
        for (int k = 1; k < 64; ++k) step[k] = 1.0 / (static_cast<double>(k) * static_cast<double>(k));
    }
    constexpr double operator[](int k) const { return step[k]; }
};
constexpr BesselSteps kBesselSteps;

bool RateInRange(double rate) { return rate >= kLowestRate && rate <= kHighestRate; }

// The kernel, d input samples from the output's position: the cutoff's
// sinc (fc in cycles per input sample) under the Kaiser window of half-width w.
struct Kernel {
    double fc, w, window_scale;

    double operator()(double d) const {
        const double u = d / w;
        if (!(u > -1.0 && u < 1.0)) return 0.0;
        const double window = BesselI0(kBeta * std::sqrt(1.0 - u * u)) * window_scale;
        const double sinc = d == 0.0 ? 2.0 * fc : SinPi(2.0 * fc * d) / (kPi * d);
        return sinc * window;
    }
};

// One output sample: row[k] weighs input sample first + k.
double Dot(const std::vector<double>& in, const double* row, std::int64_t first, std::int64_t taps) {
    const std::int64_t n = static_cast<std::int64_t>(in.size());
    const std::int64_t begin = first < 0 ? -first : 0;
    const std::int64_t end = first + taps > n ? n - first : taps;
    double sum = 0.0;
    for (std::int64_t k = begin; k < end; ++k) sum += row[k] * in[static_cast<std::size_t>(first + k)];
    return sum;
}

void FillRow(const Kernel& kernel, double frac, std::int64_t reach, double* row) {
    // Tap k is input sample base - reach + 1 + k, at frac + reach - 1 - k.
    for (std::int64_t k = 0; k < 2 * reach; ++k) row[k] = kernel(frac + static_cast<double>(reach - 1 - k));
}

}  // namespace

double SinPi(double x) {
    if (!std::isfinite(x)) return x - x;  // not a number
    // sin(pi x) has period 2 and sin(pi (1 - r)) = sin(pi r): each step exact.
    double r = x - 2.0 * std::round(x * 0.5);  // -1 <= r <= 1
    if (r > 0.5) r = 1.0 - r;
    if (r < -0.5) r = -1.0 - r;
    const double a = kPi * r, a2 = a * a;  // |a| <= pi / 2: the series' last term under 1e-20
    double t = 1.0;
    for (int k = 12; k >= 0; --k) t = 1.0 - a2 * kSineSteps[k] * t;
    return a * t;
}

double BesselI0(double x) {
    // I0(x) = sum of ((x/2)^2)^k / (k!)^2, every term positive; to x = 30
    // the terms fall under 1e-17 of the sum before k = 64.
    const double q = 0.25 * x * x;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 64 && term > 1e-17 * sum; ++k) {
        term = term * q * kBesselSteps[k];
        sum += term;
    }
    return sum;
}

std::vector<double> Resample(const std::vector<double>& in, double from_rate, double to_rate) {
    if (!RateInRange(from_rate) || !RateInRange(to_rate)) return {};
    if (from_rate == to_rate) return in;
    const double lower = from_rate < to_rate ? from_rate : to_rate;
    const double width = kHalfWidth * from_rate / lower;  // in input samples
    const Kernel kernel{kCutoff * lower / from_rate, width, 1.0 / BesselI0(kBeta)};
    const std::int64_t reach = static_cast<std::int64_t>(std::ceil(width));
    const std::int64_t taps = 2 * reach, n = static_cast<std::int64_t>(in.size());

    const bool whole = from_rate == std::floor(from_rate) && to_rate == std::floor(to_rate);
    const std::int64_t from = static_cast<std::int64_t>(from_rate), to = static_cast<std::int64_t>(to_rate);
    const std::int64_t g = whole ? std::gcd(from, to) : 1, p = to / g, q = from / g;
    if (whole && p * taps <= kMostTableWeights) {
        // Output j sits at input position j q / p: phase (j q) mod p.
        std::vector<double> out(static_cast<std::size_t>((2 * n * p + q) / (2 * q)));
        // The first p outputs meet every phase once (p and q have no common
        // factor); fewer outputs need only their own.
        const std::int64_t rows = std::min<std::int64_t>(p, static_cast<std::int64_t>(out.size()));
        std::vector<double> table(static_cast<std::size_t>(p * taps));
        for (std::int64_t j = 0; j < rows; ++j) {
            const std::int64_t phase = (j * q) % p;
            FillRow(kernel, static_cast<double>(phase) / static_cast<double>(p), reach,
                    &table[static_cast<std::size_t>(phase * taps)]);
        }
        for (std::size_t j = 0; j < out.size(); ++j) {
            const std::int64_t at = static_cast<std::int64_t>(j) * q;
            out[j] = Dot(in, &table[static_cast<std::size_t>((at % p) * taps)], at / p - reach + 1, taps);
        }
        return out;
    }

    std::vector<double> out(static_cast<std::size_t>(std::llround(static_cast<double>(n) * to_rate / from_rate)));
    std::vector<double> row(static_cast<std::size_t>(taps));
    for (std::size_t j = 0; j < out.size(); ++j) {
        const double t = static_cast<double>(j) * from_rate / to_rate, base = std::floor(t);
        FillRow(kernel, t - base, reach, row.data());
        out[j] = Dot(in, row.data(), static_cast<std::int64_t>(base) - reach + 1, taps);
    }
    return out;
}

}  // namespace cabinet
