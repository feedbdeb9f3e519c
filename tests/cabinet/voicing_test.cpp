// The built-in cabinets measured as a player hears them: every factory
// preset's render of the synthesised DI phrases (at the nominal DI level,
// through the built module as a host renders a take), convolved offline in
// double with each cabinet, then
//   - loudness (EBU R 128): on each phrase, averaged over the presets, every
//     cabinet within 2 LU of every other, and on each preset within 3 LU;
//   - colour: the octave-band levels from 63 Hz to 8 kHz (all the renders'
//     power together) of each cabinet differ from every other cabinet's by
//     at least 3 dB in some band;
//   - top: the power above 12 kHz at least 30 dB below the loudest octave
//     band, on the renders and on the response alone.
// The figures are printed as a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdio>
#include <thread>
#include <vector>

#include "effect/cabinet/builtin_cabinets.h"
#include "host/voicing/di_phrases.h"
#include "host/voicing/loudness.h"
#include "host/voicing/render.h"
#include "presets/preset_library.h"
#include "support/loaded_module.h"

namespace {

constexpr double kRate = 48000;
constexpr double kBandsHz[] = {62.5, 125, 250, 500, 1000, 2000, 4000, 8000};
constexpr std::size_t kBands = std::size(kBandsHz);
constexpr double kTopHz = 12000;

using Spectrum = std::vector<std::complex<double>>;

// In-place radix-2 FFT (size a power of two); inverse unscaled.
void Fft(Spectrum& a, bool inverse) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j |= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t size = 2; size <= n; size *= 2) {
        const double step = (inverse ? 2 : -2) * M_PI / static_cast<double>(size);
        std::vector<std::complex<double>> twiddle(size / 2);
        for (std::size_t k = 0; k < size / 2; ++k) twiddle[k] = std::polar(1.0, step * static_cast<double>(k));
        for (std::size_t start = 0; start < n; start += size)
            for (std::size_t k = 0; k < size / 2; ++k) {
                const std::complex<double> u = a[start + k], v = a[start + k + size / 2] * twiddle[k];
                a[start + k] = u + v;
                a[start + k + size / 2] = u - v;
            }
    }
}

// One render through one cabinet.
struct Take {
    double lufs = 0;
    double band_power[kBands] = {};
    double top_power = 0;
};

// A cabinet over every render.
struct Figures {
    std::vector<std::vector<double>> lufs;  // [phrase][preset]
    std::vector<double> band_power = std::vector<double>(kBands, 0.0);
    double top_power = 0;
    double own_top_db = 0;  // the response alone: above 12 kHz against its loudest octave band
};

// Power above 12 kHz against the loudest octave band, dB.
double TopAgainstPeakDb(const double* band_power, double top_power) {
    return 10 * std::log10(top_power / *std::max_element(band_power, band_power + kBands));
}

// A spectrum's power by octave band and above 12 kHz.
void AddBands(const Spectrum& y, double* band_power, double& top_power) {
    const std::size_t size = y.size();
    for (std::size_t k = 1; k < size / 2; ++k) {
        const double f = static_cast<double>(k) * kRate / static_cast<double>(size);
        const double p = std::norm(y[k]);
        if (f >= kTopHz) top_power += p;
        for (std::size_t b = 0; b < kBands; ++b)
            if (f >= kBandsHz[b] / M_SQRT2 && f < kBandsHz[b] * M_SQRT2) band_power[b] += p;
    }
}

// The render through every cabinet: one product of spectra each, its
// power by band, and the loudness of its convolution back in time.
bool Convolve(const std::vector<float>& out, const std::vector<Spectrum>& responses, Take* takes) {
    const std::size_t size = responses[0].size();
    for (std::size_t c = 0; c < responses.size(); ++c)
        if (out.size() + cabinet::BuiltinCabinetAt(c)->length - 1 > size) return false;  // it would wrap round
    Spectrum x(size);
    for (std::size_t n = 0; n < out.size(); ++n) x[n] = out[n];
    Fft(x, false);
    for (std::size_t c = 0; c < responses.size(); ++c) {
        Take& take = takes[c];
        Spectrum y(size);
        for (std::size_t k = 0; k < size; ++k) y[k] = x[k] * responses[c][k];
        AddBands(y, take.band_power, take.top_power);
        Fft(y, true);
        const std::size_t length = out.size() + cabinet::BuiltinCabinetAt(c)->length - 1;
        std::vector<float> wet(length);
        for (std::size_t n = 0; n < length; ++n) wet[n] = static_cast<float>(y[n].real() / static_cast<double>(size));
        voicing::Loudness l;
        if (!voicing::Measure(wet, kRate, l)) return false;
        take.lufs = l.lufs;
    }
    return true;
}

struct CabinetVoicing : testing_support::LoadedModule<CabinetVoicing> {
    static void SetUpTestSuite() {
        LoadedModule::SetUpTestSuite();
        if (!module) return;
        const std::vector<voicing::Phrase> phrases = voicing::Phrases(kRate);
        const std::vector<presets::Program>& programs = presets::Factory();
        const std::size_t cabinets = cabinet::BuiltinCabinetCount();
        ASSERT_GT(cabinets, 0u);
        // One transform holds the longest render convolved with the longest
        // response, with no wrap-around.
        std::size_t longest = 0, response = 0, size = 1;
        for (const voicing::Phrase& p : phrases) longest = std::max(longest, p.samples.size());
        for (std::size_t c = 0; c < cabinets; ++c) response = std::max(response, cabinet::BuiltinCabinetAt(c)->length);
        while (size < longest + response) size *= 2;
        std::vector<Spectrum> responses(cabinets, Spectrum(size));
        for (std::size_t c = 0; c < cabinets; ++c) {
            const cabinet::BuiltinCabinet& cab = *cabinet::BuiltinCabinetAt(c);
            for (std::size_t n = 0; n < cab.length; ++n) responses[c][n] = cab.samples[n];
            Fft(responses[c], false);
        }

        // One job per preset and phrase, a few at once.
        const std::size_t jobs = programs.size() * phrases.size();
        std::vector<Take> takes(jobs * cabinets);
        std::vector<double> dry(jobs);
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        auto work = [&] {
            for (std::size_t job; (job = next++) < jobs;) {
                std::vector<float> out;
                std::string why;
                if (!voicing::Render(module->Entry(), programs[job / phrases.size()].state,
                                     phrases[job % phrases.size()].samples, kRate, out, why) ||
                    !Convolve(out, responses, &takes[job * cabinets]))
                    failed = true;
                voicing::Loudness l;
                if (!voicing::Measure(out, kRate, l)) failed = true;
                dry[job] = l.lufs;
            }
        };
        std::vector<std::thread> pool;
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
        for (std::thread& t : pool) t.join();
        ASSERT_FALSE(failed) << "a render or a measurement failed";

        dry_lufs.assign(phrases.size(), 0.0);
        for (std::size_t job = 0; job < jobs; ++job)
            dry_lufs[job % phrases.size()] += dry[job] / static_cast<double>(programs.size());
        figures.assign(cabinets, {});
        for (std::size_t c = 0; c < cabinets; ++c) {
            Figures& f = figures[c];
            f.lufs.assign(phrases.size(), std::vector<double>(programs.size(), 0.0));
            for (std::size_t job = 0; job < jobs; ++job) {
                const Take& take = takes[job * cabinets + c];
                f.lufs[job % phrases.size()][job / phrases.size()] = take.lufs;
                for (std::size_t b = 0; b < kBands; ++b) f.band_power[b] += take.band_power[b];
                f.top_power += take.top_power;
            }
            double own[kBands] = {}, own_top = 0;
            AddBands(responses[c], own, own_top);
            f.own_top_db = TopAgainstPeakDb(own, own_top);
        }
        Print(phrases);
    }

    static double Mean(const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return sum / static_cast<double>(v.size());
    }
    static double Db(double power) { return 10 * std::log10(power); }
    static double TopDb(const Figures& f) { return TopAgainstPeakDb(f.band_power.data(), f.top_power); }
    static double PeakBandDb(const Figures& f) {
        return Db(*std::max_element(f.band_power.begin(), f.band_power.end()));
    }

    static void Print(const std::vector<voicing::Phrase>& phrases) {
        std::printf("| Cabinet |");
        for (const voicing::Phrase& p : phrases) std::printf(" %s (LUFS) |", p.name.c_str());
        for (double b : kBandsHz) std::printf(" %g Hz |", b < 100 ? 63 : b);
        std::printf(" > 12 kHz | > 12 kHz, the IR alone |\n");
        std::printf("| (none) |");
        for (double l : dry_lufs) std::printf(" %.1f |", l);
        std::printf("\n");
        for (std::size_t c = 0; c < figures.size(); ++c) {
            const Figures& f = figures[c];
            const double top = PeakBandDb(f);
            std::printf("| %s |", cabinet::BuiltinCabinetAt(c)->name);
            for (const auto& phrase : f.lufs) std::printf(" %.1f |", Mean(phrase));
            for (double p : f.band_power) std::printf(" %.1f |", Db(p) - top);
            std::printf(" %.1f | %.1f |\n", TopDb(f), f.own_top_db);
        }
    }

    static inline std::vector<Figures> figures;
    static inline std::vector<double> dry_lufs;  // [phrase], the presets' mean without a cabinet
};

TEST_F(CabinetVoicing, EveryCabinetAsLoudAsTheOthersOnEveryPhrase) {
    ASSERT_GE(figures.size(), 4u);
    for (std::size_t k = 0; k < figures[0].lufs.size(); ++k) {
        double low = 1e9, high = -1e9, worst = 0;
        for (const Figures& f : figures) {
            low = std::min(low, Mean(f.lufs[k]));
            high = std::max(high, Mean(f.lufs[k]));
        }
        EXPECT_LE(high - low, 2.0) << "phrase " << k << ": the presets' mean loudness spread over the cabinets";
        for (std::size_t p = 0; p < figures[0].lufs[k].size(); ++p) {
            double lo = 1e9, hi = -1e9;
            for (const Figures& f : figures) lo = std::min(lo, f.lufs[k][p]), hi = std::max(hi, f.lufs[k][p]);
            worst = std::max(worst, hi - lo);
        }
        EXPECT_LE(worst, 3.0) << "phrase " << k << ": the widest spread over the cabinets on one preset";
    }
}

TEST_F(CabinetVoicing, EachCabinetSoundsDifferentFromEveryOther) {
    ASSERT_GE(figures.size(), 4u);
    for (std::size_t a = 0; a < figures.size(); ++a)
        for (std::size_t b = a + 1; b < figures.size(); ++b) {
            // Compared with each cabinet's bands taken from its own loudest.
            double widest = 0;
            for (std::size_t k = 0; k < kBands; ++k)
                widest = std::max(widest, std::fabs(Db(figures[a].band_power[k]) - PeakBandDb(figures[a]) -
                                                    Db(figures[b].band_power[k]) + PeakBandDb(figures[b])));
            EXPECT_GE(widest, 3.0) << cabinet::BuiltinCabinetAt(a)->name << " and "
                                   << cabinet::BuiltinCabinetAt(b)->name;
        }
}

// On the renders, and on the response alone (flat input), which the
// preamp's own top end does not hide.
TEST_F(CabinetVoicing, NoCabinetPassesMuchAbove12kHz) {
    ASSERT_GE(figures.size(), 4u);
    for (std::size_t c = 0; c < figures.size(); ++c) {
        EXPECT_LE(TopDb(figures[c]), -30) << cabinet::BuiltinCabinetAt(c)->name;
        EXPECT_LE(figures[c].own_top_db, -30) << cabinet::BuiltinCabinetAt(c)->name << ", the response alone";
    }
}

}  // namespace
