/*
 * Averages a response's spectral power under a fixed frequency weight, then turns that figure into
 * a scale factor. User and built-in responses go through the same measure, so their ratio is the
 * power correction needed.
 */
#include "effect/cabinet/loudness.h"

#include <cmath>

#include "effect/cabinet/builtin_cabinets.h"
#include "effect/cabinet/fft.h"

namespace cabinet {
namespace {


// |H(j w)|^2 of a second-order high-pass at f0 with quality q, of the
// matching low-pass, and of a first-order low-pass at f0.
double HighPass2Squared(double f, double f0, double q) {
    const double w = f / f0, w2 = w * w;
    const double re = 1 - w2, im = w / q;
    return w2 * w2 / (re * re + im * im);
}
// Swapping f and f0 inverts the ratio, which mirrors the high-pass into the low-pass.
double LowPass2Squared(double f, double f0, double q) { return HighPass2Squared(f0, f, q); }
double LowPass1Squared(double f, double f0) {
    const double w = f / f0;
    return 1 / (1 + w * w);
}

double Weight(double f) {
    const double amp =
        HighPass2Squared(f, 80.0, 0.707) * LowPass2Squared(f, 4000.0, 0.707) * LowPass1Squared(f, 5000.0);
    constexpr double kShelfRise = 0.5848931924611136;  // 10^(4/20) - 1
    const double shelf = 1 + kShelfRise * std::sqrt(HighPass2Squared(f, 1700.0, 0.707));
    const double k = shelf * std::sqrt(HighPass2Squared(f, 38.0, 0.5));
    // amp is already a power; k is an amplitude, so it is squared.
    return amp * k * k;
}

// The measure stops at the top of hearing, so an IR sampled faster (which
// has bins above it) measures as the same IR at a lower rate.
constexpr double kTopHz = 20000;

}  // namespace

double WeightedPowerGain(const std::vector<double>& taps, double sample_rate) {
    if (taps.empty() || !(sample_rate > 0)) return 0;
    // 20000 taps raise the grid from 16384 to 32768 points; taps beyond the largest grid are
    // dropped.
    int log2n = 14;
    while (log2n < RealFft::kMaxLog2 && (std::size_t{1} << log2n) < taps.size()) ++log2n;
    const RealFft fft(log2n);
    const std::size_t n = fft.Size();
    std::vector<double> x(n, 0.0), re(fft.Bins()), im(fft.Bins()), wr(fft.WorkSize()), wi(fft.WorkSize());
    for (std::size_t i = 0; i < n && i < taps.size(); ++i) x[i] = std::isfinite(taps[i]) ? taps[i] : 0.0;
    fft.Forward(x.data(), re.data(), im.data(), wr.data(), wi.data());
    double num = 0, den = 0;
    // Starts at 1 because the low-pass divides by f, and f = 0 would make the weight NaN.
    for (std::size_t k = 1; k < n / 2; ++k) {
        const double f = static_cast<double>(k) * sample_rate / static_cast<double>(n);
        if (f > kTopHz) break;
        const double w = Weight(f);
        num += w * (re[k] * re[k] + im[k] * im[k]);
        den += w;
    }
    // Dividing by the summed weights keeps the bin count out of the result: |H|^2 = 4 in every bin
    // gives 4.
    return den > 0 ? num / den : 0;
}

double BuiltinPowerGain() {
    // Computed on the first call and kept, as it transforms every built-in cabinet.
    static const double mean = [] {
        double sum = 0;
        const std::size_t count = BuiltinCabinetCount();
        for (std::size_t i = 0; i < count; ++i) {
            const BuiltinCabinet* cab = BuiltinCabinetAt(i);
            sum += WeightedPowerGain(std::vector<double>(cab->samples, cab->samples + cab->length), cab->sample_rate);
        }
        return count ? sum / static_cast<double>(count) : 1.0;
    }();
    return mean;
}

double NormalisingGain(double power) {
    // Power goes with amplitude squared, hence the root: a quarter of the mean power gives a gain
    // of 2.
    return power > 0 && std::isfinite(power) ? std::sqrt(BuiltinPowerGain() / power) : 1.0;
}

double NormalisingGain(const std::vector<double>& taps, double sample_rate) {
    return NormalisingGain(WeightedPowerGain(taps, sample_rate));
}

}  // namespace cabinet
