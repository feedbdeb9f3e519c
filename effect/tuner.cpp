// The tuner's pitch search: the normalised square difference of the window
// with itself at every lag (its autocorrelation through a transform of our
// own, the energies by running sums), whose first peak near the highest one
// gives the period, once the newest half of the window repeats at it too.
// The period is then measured again at the peak near the largest multiple
// of it the window holds, so the error of reading a peak between samples is
// shared out over many periods.
#include "effect/tuner.h"

#include <algorithm>
#include <cmath>

#include "effect/cabinet/fft.h"

namespace {

constexpr double kWindowSeconds = 0.1;          // the newest input a search looks at
constexpr std::size_t kMostSamples = 1u << 15;  // the window at very high rates
constexpr double kSemitone = 1.0594630943592953;
// The quietest tone read: -70 dBFS RMS.
constexpr double kGate = 3.1622776601683794e-4;
// The height (1 at most) the highest peak of a pitched tone reaches; noise
// stays far below it.
constexpr double kClarity = 0.85;
// The period is the first peak within this share of the highest one: the
// peaks at its multiples are as high, those of a strong harmonic lower.
constexpr double kPeakShare = 0.97;
// The least the newest half of the window repeats at the period.
constexpr double kLately = 0.7;
// A peak at a multiple of the period this low no longer refines it (the
// tone changed within the window).
constexpr double kRefineFloor = 0.6;

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The transform of n points and its buffers, made again only when n changes.
void Prepare(PitchScratch& s, std::size_t n) {
    if (s.size == n) return;
    s.size = n;
    int log2n = 0;
    while ((std::size_t{1} << log2n) < n) ++log2n;
    s.fft = std::make_shared<const cabinet::RealFft>(log2n);
    s.padded.resize(n);
    s.correlation.resize(n);
    s.re.resize(s.fft->Bins());
    s.im.resize(s.fft->Bins());
    s.work_re.resize(s.fft->WorkSize());
    s.work_im.resize(s.fft->WorkSize());
}

// The autocorrelation of x (count samples) at the lags 0 to out.size() - 1,
// through a transform of n points (n >= count + out.size(), so that no lag
// wraps round): the power spectrum of the zero-padded signal, transformed
// back.
void Autocorrelation(PitchScratch& s, const double* x, std::size_t count, std::vector<double>& out) {
    const std::size_t n = s.size;
    std::copy(x, x + count, s.padded.begin());
    std::fill(s.padded.begin() + static_cast<std::ptrdiff_t>(count), s.padded.end(), 0.0);
    s.fft->Forward(s.padded.data(), s.re.data(), s.im.data(), s.work_re.data(), s.work_im.data());
    for (std::size_t k = 0; k < s.re.size(); ++k) {
        s.re[k] = s.re[k] * s.re[k] + s.im[k] * s.im[k];
        s.im[k] = 0;
    }
    s.fft->Inverse(s.re.data(), s.im.data(), s.correlation.data(), s.work_re.data(), s.work_im.data());
    const double scale = 1.0 / static_cast<double>(n);
    for (std::size_t j = 0; j < out.size(); ++j) out[j] = s.correlation[j] * scale;
}

// A peak's place between samples, from a parabola through it and its
// neighbours.
double Vertex(const std::vector<double>& f, std::size_t i) {
    const double a = f[i - 1], b = f[i], c = f[i + 1], bend = a - 2 * b + c;
    return static_cast<double>(i) + (bend < 0 ? 0.5 * (a - c) / bend : 0.0);
}

struct Peak {
    std::size_t at = 0;
    double value = -1;
};

// The highest local maximum of f within reach of a lag, or none.
Peak PeakNear(const std::vector<double>& f, double lag, double reach) {
    const auto low = static_cast<std::size_t>(std::max(1.0, std::ceil(lag - reach)));
    const auto high = static_cast<std::size_t>(std::min(static_cast<double>(f.size()) - 2, std::floor(lag + reach)));
    Peak best;
    for (std::size_t i = low; i <= high; ++i) {
        if (f[i] > best.value && f[i] >= f[i - 1] && f[i] >= f[i + 1]) best = {i, f[i]};
    }
    return best;
}

// The difference function of the newest half of the window at a whole lag
// and its neighbours, at their peak (the parabola's top where the lag is
// the highest of the three).
double LatelyAt(const double* x, std::size_t count, std::size_t lag) {
    const std::size_t half = count / 2;
    if (lag < 2 || lag + 1 >= half) return 0;
    x += count - half;
    double f[3];
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t at = lag - 1 + k;
        double product = 0, energy = 0;
        for (std::size_t i = 0; i + at < half; ++i) {
            product += x[i] * x[i + at];
            energy += x[i] * x[i] + x[i + at] * x[i + at];
        }
        f[k] = energy > 0 ? 2 * product / energy : 0;
    }
    const double bend = f[0] - 2 * f[1] + f[2];
    if (f[1] >= f[0] && f[1] >= f[2] && bend < 0) return f[1] - (f[0] - f[2]) * (f[0] - f[2]) / (8 * bend);
    return std::max({f[0], f[1], f[2]});
}

}  // namespace

TunerReading NoteOf(double frequency) {
    TunerReading r;
    if (!(frequency > 0) || !std::isfinite(frequency)) return r;
    const double semitones = 69 + 12 * std::log2(frequency / 440.0);
    const double nearest = std::round(semitones);
    if (nearest < 0 || nearest > 127) return r;
    r.valid = true;
    r.frequency = frequency;
    r.midi_note = static_cast<int>(nearest);
    r.cents = 100 * (semitones - nearest);
    r.name = kNoteNames[r.midi_note % 12];
    r.octave = r.midi_note / 12 - 1;
    return r;
}

TunerReading FindPitch(const float* samples, std::size_t count, double sample_rate) {
    PitchScratch scratch;
    return FindPitch(samples, count, sample_rate, scratch);
}

TunerReading FindPitch(const float* samples, std::size_t count, double sample_rate, PitchScratch& s) {
    // Periods a semitone beyond either end are still read, so a string
    // tuned from below the range finds its way in.
    if (!samples || !(sample_rate >= 4 * kTunerHighest) || !(sample_rate <= 1e6)) return {};
    const double shortest = sample_rate / (kTunerHighest * kSemitone);
    const double longest = sample_rate / (kTunerLowest / kSemitone);
    const auto window = std::min<std::size_t>(static_cast<std::size_t>(kWindowSeconds * sample_rate), kMostSamples);
    if (count > window) samples += count - window, count = window;
    const auto last = static_cast<std::size_t>(longest) + 2;
    if (count < 2 * last + 4) return {};

    // The level gate, on the window without its offset.
    s.signal.resize(count);
    double mean = 0;
    for (std::size_t i = 0; i < count; ++i) mean += samples[i];
    mean /= static_cast<double>(count);
    double energy = 0;
    for (std::size_t i = 0; i < count; ++i) {
        s.signal[i] = samples[i] - mean;
        energy += s.signal[i] * s.signal[i];
    }
    if (!std::isfinite(energy) || energy < kGate * kGate * static_cast<double>(count)) return {};

    // The difference function at lags up to half the window (the longest
    // period and the refining multiples).
    const std::size_t lags = count / 2;
    std::size_t n = 4;
    while (n < count + lags) n <<= 1;
    Prepare(s, n);
    s.nsdf.resize(lags);
    Autocorrelation(s, s.signal.data(), count, s.nsdf);
    const double* x = s.signal.data();
    double sum = 2 * energy;  // sum of x[i]^2 + x[i + lag]^2 over the overlap
    for (std::size_t lag = 0; lag < lags; ++lag) {
        s.nsdf[lag] = sum > 0 ? 2 * s.nsdf[lag] / sum : 0.0;
        sum -= x[count - 1 - lag] * x[count - 1 - lag] + x[lag] * x[lag];
    }

    // The key peaks: the highest point of each stretch above zero after the
    // first fall through it, up to the longest period. The period is the
    // first of them nearly as high as the highest.
    const auto key_peaks = [&](auto&& visit) {
        std::size_t lag = 1;
        while (lag < last && s.nsdf[lag] > 0) ++lag;
        while (lag < last) {
            while (lag < last && s.nsdf[lag] <= 0) ++lag;
            Peak p;
            while (lag < last && s.nsdf[lag] > 0) {
                if (s.nsdf[lag] > p.value) p = {lag, s.nsdf[lag]};
                ++lag;
            }
            if (p.value > 0 && s.nsdf[p.at + 1] <= p.value && visit(p)) return;
        }
    };
    double highest = 0;
    key_peaks([&](const Peak& p) {
        highest = std::max(highest, p.value);
        return false;
    });
    if (highest < kClarity) return {};
    Peak first;
    key_peaks([&](const Peak& p) {
        if (p.value < kPeakShare * highest) return false;
        first = p;
        return true;
    });
    double period = Vertex(s.nsdf, first.at);
    if (period < shortest || period > longest) return {};
    // The newest half of the window must repeat at the period too, and not
    // at a half or third of it: a window across a change of note (the
    // old one fading, the next one's pick) reads neither.
    const double lately = LatelyAt(x, count, static_cast<std::size_t>(std::lround(period)));
    if (lately < kLately) return {};
    for (double part : {2.0, 3.0}) {
        const Peak p = PeakNear(s.nsdf, period / part, period / (4 * part));
        if (p.value > 0 && LatelyAt(x, count, p.at) >= kPeakShare * lately) return {};
    }

    // Refined at multiples, doubling while they fit, then the largest.
    const double reach = static_cast<double>(lags) - 2;
    double multiple = 1;
    while (multiple * period <= reach) {
        const double next = 2 * multiple * period <= reach ? 2 * multiple : std::floor(reach / period);
        if (next <= multiple) break;
        const Peak p = PeakNear(s.nsdf, next * period, period / 4);
        if (p.value < kRefineFloor) break;
        period = Vertex(s.nsdf, p.at) / next;
        multiple = next;
    }
    return NoteOf(sample_rate / period);
}

void Tuner::Update(const SignalTap& tap, double sample_rate) {
    if (sample_rate != rate_) {
        rate_ = sample_rate;
        window_.clear();
        reading_ = {};
        since_tone_ = 0;
    }
    const double rate = rate_ > 0 && rate_ <= 1e6 ? rate_ : 0;
    const auto window = std::min<std::size_t>(static_cast<std::size_t>(kWindowSeconds * rate), kMostSamples);
    if (chunk_.size() != SignalTap::kMaxRead) chunk_.resize(SignalTap::kMaxRead);
    if (window_.capacity() < window + SignalTap::kMaxRead) window_.reserve(window + SignalTap::kMaxRead);

    const std::uint64_t from = read_;
    const std::size_t count = tap.Read(read_, chunk_.data(), nullptr, SignalTap::kMaxRead);
    // Frames lost between reads (or a tap cleared) break the window.
    if (read_ < from || read_ - from != count) window_.clear();
    if (count == 0) return;
    window_.insert(window_.end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(count));
    if (window_.size() > window) window_.erase(window_.begin(), window_.end() - static_cast<std::ptrdiff_t>(window));

    const TunerReading now = FindPitch(window_.data(), window_.size(), rate_, scratch_);
    if (now.valid) {
        reading_ = now;
        since_tone_ = 0;
        return;
    }
    since_tone_ += count;
    if (static_cast<double>(since_tone_) > kHoldSeconds * rate) reading_ = {};
}
