// The sample chain, plain and block form side by side in one run, for every
// oversampling setting, stage count and channel mode: nanoseconds per input
// frame, the realtime factor at 44.1 kHz and the speed-up, with Standard's
// and High quality's resampling. The three
// sequential filters (input high-pass, the low-pass at the oversampled rate,
// tone stack) are timed alone over the same frames: together they are the
// floor no reordering-free form can go below. The rig's gate and input
// trim are timed beside Standard 8x in the same run. A summary against the
// goals follows the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include "cpu_clock.h"
#include "effect/coefficients.h"
#include "effect/fast_chain.h"
#include "effect/sample_chain.h"

namespace {

constexpr int kFrames = 4096;     // frames per timed pass
constexpr int kHostBlock = 512;   // frames per block-form call, as a host's buffer
constexpr double kRate = 44100;

// Processor time of this thread, so other work on the machine counts less.
struct Clock {
    static double now() { return bench::ThreadSeconds(); }
};

double Seconds(double a, double b) { return b - a; }

double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// A plucked low E with harmonics and a little noise, amplitude about 1.
std::vector<double> Guitar(int frames, double tune) {
    std::vector<double> v(static_cast<std::size_t>(frames));
    unsigned noise = 1;
    for (int i = 0; i < frames; ++i) {
        double t = i / kRate, x = 0;
        for (int h = 1; h <= 8; ++h) x += std::sin(2 * 3.141592653589793 * 82.41 * tune * h * t) / h;
        noise = noise * 1664525u + 1013904223u;
        v[static_cast<std::size_t>(i)] = x * std::exp(-2 * t) * 0.7 + (noise >> 9) * 1e-9;
    }
    return v;
}

Coefficients Setting(int os, int stages, bool stereo, int quality, bool rig = false) {
    CoefficientInputs in;
    if (rig) {
        in.gate_threshold_db = -40;
        in.input_db = -3;
    }
    in.oversample = os;
    in.quality = quality;
    in.stages = stages;
    in.stereo = stereo ? 0 : 1;  // the switch's "ON" is 0
    return ComputeCoefficients(WithInitConstants(in));
}

// The sequential filters alone, on one or two channels at once, written as
// the chain writes them.
void HighPassAlone(const Coefficients& k, const double* const* in, double* const* out, int channels, int frames) {
    for (int c = 0; c < channels; ++c) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (int i = 0; i < frames; ++i) {
            double x = in[c][i];
            double h = k.hp_b0 * x + k.hp_b1 * x1 + k.hp_b2 * x2 - k.hp_a1 * y1 - k.hp_a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = h;
            out[c][i] = h;
        }
    }
}

void LowPassAlone(const Coefficients& k, const double* const* in, double* const* out, int channels, int subs) {
    double a = 0, b = 0;
    const double c = k.lp_coef;
    if (channels == 2) {
        for (int i = 0; i < subs; ++i) {
            a = (in[0][i] - a) * c + a;
            b = (in[1][i] - b) * c + b;
            out[0][i] = a;
            out[1][i] = b;
        }
    } else {
        for (int i = 0; i < subs; ++i) {
            a = (in[0][i] - a) * c + a;
            out[0][i] = a;
        }
    }
}

void ToneAlone(const Coefficients& k, const double* const* in, double* const* out, int channels, int frames) {
    for (int c = 0; c < channels; ++c) {
        double x1 = 0, x2 = 0, x3 = 0, y1 = 0, y2 = 0, y3 = 0;
        for (int i = 0; i < frames; ++i) {
            double v = in[c][i] + 1e-10;
            double t = k.tone_b0 * v + k.tone_b1 * x1 + k.tone_b2 * x2 + k.tone_b3 * x3 - k.tone_a1 * y1 -
                       k.tone_a2 * y2 - k.tone_a3 * y3;
            x3 = x2;
            x2 = x1;
            x1 = v;
            y3 = y2;
            y2 = y1;
            y1 = t;
            out[c][i] = std::isfinite(t) ? t : 0;
        }
    }
}

struct Result {
    double plain_ns = 0, fast_ns = 0, floor_ns = 0;
};
// By oversampling, stages, channels and quality.
std::map<std::tuple<int, int, int, int>, Result>& Results() {
    static std::map<std::tuple<int, int, int, int>, Result> results;
    return results;
}

void Chain(benchmark::State& state) {
    const int os = static_cast<int>(state.range(0)), stages = static_cast<int>(state.range(1));
    const bool stereo = state.range(2) != 0;
    const int quality = static_cast<int>(state.range(3));
    const int channels = stereo ? 2 : 1;
    const Coefficients k = Setting(os, stages, stereo, quality);
    const std::vector<double> left = Guitar(kFrames, 1.0), right = Guitar(kFrames, 1.5);
    const std::vector<double> upLeft = Guitar(kFrames << os, 0.5), upRight = Guitar(kFrames << os, 0.75);
    std::vector<double> l(left), r(right), scratchL(kFrames << os), scratchR(kFrames << os);
    ChannelState plainL, plainR, fastL, fastR;
    OutputLevel level;  // a standing level, as between changes
    level.Snap(k.out_gain);
    // Per pass; the fastest pass of each stands: the work is the same every
    // pass, and other programs on the machine only ever add to its time.
    std::vector<double> plain, fast, hp, lp, tone;
    for (auto _ : state) {
        l = left;
        r = right;
        auto t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i) process_frame(k, level.Next(), plainL, plainR, l[i], r[i]);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(l.data());
        l = left;
        r = right;
        auto t2 = Clock::now();
        for (int start = 0; start < kFrames; start += kHostBlock)
            fast_chain::process_block(k, level, fastL, fastR, l.data() + start, r.data() + start, kHostBlock);
        auto t3 = Clock::now();
        benchmark::DoNotOptimize(l.data());
        const double* in[2] = {left.data(), right.data()};
        const double* upIn[2] = {upLeft.data(), upRight.data()};
        double* out[2] = {scratchL.data(), scratchR.data()};
        auto t4 = Clock::now();
        HighPassAlone(k, in, out, channels, kFrames);
        auto t5 = Clock::now();
        LowPassAlone(k, upIn, out, channels, kFrames << os);
        auto t6 = Clock::now();
        ToneAlone(k, in, out, channels, kFrames);
        auto t7 = Clock::now();
        benchmark::DoNotOptimize(scratchL.data());
        plain.push_back(Seconds(t0, t1));
        fast.push_back(Seconds(t2, t3));
        hp.push_back(Seconds(t4, t5));
        lp.push_back(Seconds(t5, t6));
        tone.push_back(Seconds(t6, t7));
        state.SetIterationTime(Seconds(t2, t3));
    }
    const double per = 1e9 / kFrames;
    const double hpNs = Fastest(hp) * per, lpNs = Fastest(lp) * per, toneNs = Fastest(tone) * per;
    Result res{Fastest(plain) * per, Fastest(fast) * per, std::max(hpNs, std::max(lpNs, toneNs))};
    Results()[{os, stages, channels, quality}] = res;
    const double frameNs = 1e9 / kRate;
    state.counters["plain_ns"] = res.plain_ns;
    state.counters["fast_ns"] = res.fast_ns;
    state.counters["speedup"] = res.plain_ns / res.fast_ns;
    state.counters["plain_xRT"] = frameNs / res.plain_ns;
    state.counters["fast_xRT"] = frameNs / res.fast_ns;
    state.counters["hp_ns"] = hpNs;
    state.counters["lp_ns"] = lpNs;
    state.counters["tone_ns"] = toneNs;
    state.counters["fast/floor"] = res.fast_ns / res.floor_ns;
    state.SetLabel(fast_chain::IsaName(fast_chain::SelectedIsa()));
}
BENCHMARK(Chain)
    ->ArgNames({"os", "stages", "stereo", "high"})
    ->ArgsProduct({{0, 1, 2, 3}, {5, 9, 10}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Standard 8x, 9 stages through the block form as the effect runs it: the
// input trim before the chain, then the chain; with the gate at -40 dBFS
// and the trim at -3 dB, or both off. Both forms side by side in each pass.
struct RigResult {
    double off_ns = 0, on_ns = 0;
    double added_ns = 0;  // the median of each pass's difference: steadier than the fastest passes' difference
};
std::map<int, RigResult>& RigResults() {
    static std::map<int, RigResult> results;
    return results;
}

void Rig(benchmark::State& state) {
    const bool stereo = state.range(0) != 0;
    const Coefficients off = Setting(3, 9, stereo, 0), on = Setting(3, 9, stereo, 0, true);
    const std::vector<double> left = Guitar(kFrames, 1.0), right = Guitar(kFrames, 1.5);
    std::vector<double> l(left), r(right);
    ChannelState offL, offR, onL, onR;
    OutputLevel offLevel, onLevel, offTrim, onTrim;
    offLevel.Snap(off.out_gain);
    onLevel.Snap(on.out_gain);
    offTrim.Snap(off.in_gain);
    onTrim.Snap(on.in_gain);
    std::vector<double> offTimes, onTimes;
    auto run = [&](const Coefficients& k, OutputLevel& level, OutputLevel& trim, ChannelState& sl, ChannelState& sr) {
        l = left;
        r = right;
        const double t0 = Clock::now();
        for (int start = 0; start < kFrames; start += kHostBlock) {
            trim.ApplyTo(l.data() + start, r.data() + start, kHostBlock);
            fast_chain::process_block(k, level, sl, sr, l.data() + start, r.data() + start, kHostBlock);
        }
        const double t1 = Clock::now();
        benchmark::DoNotOptimize(l.data());
        return Seconds(t0, t1);
    };
    for (auto _ : state) {
        offTimes.push_back(run(off, offLevel, offTrim, offL, offR));
        onTimes.push_back(run(on, onLevel, onTrim, onL, onR));
        state.SetIterationTime(onTimes.back());
    }
    const double per = 1e9 / kFrames;
    std::vector<double> added;
    for (std::size_t i = 0; i < onTimes.size(); ++i) added.push_back((onTimes[i] - offTimes[i]) * per);
    std::nth_element(added.begin(), added.begin() + static_cast<long>(added.size() / 2), added.end());
    RigResult res{Fastest(offTimes) * per, Fastest(onTimes) * per, added.empty() ? 0 : added[added.size() / 2]};
    RigResults()[stereo ? 2 : 1] = res;
    state.counters["off_ns"] = res.off_ns;
    state.counters["gate_trim_ns"] = res.on_ns;
    state.counters["added_ns"] = res.added_ns;
    state.SetLabel(fast_chain::IsaName(fast_chain::SelectedIsa()));
}
BENCHMARK(Rig)->ArgNames({"stereo"})->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Summary() {
    const auto& results = Results();
    if (results.empty() && RigResults().empty()) return;
    double worst = 1e300, worstStereo = 0;
    for (const auto& [key, res] : results) {
        worst = std::min(worst, res.plain_ns / res.fast_ns);
        auto [os, stages, channels, quality] = key;
        if (channels == 2 && quality == 0) {  // the stereo goal is Standard's
            auto mono = results.find({os, stages, 1, quality});
            if (mono != results.end()) worstStereo = std::max(worstStereo, res.fast_ns / mono->second.fast_ns);
        }
    }
    std::printf("\nGoals (block form on %s):\n", fast_chain::IsaName(fast_chain::SelectedIsa()));
    auto main = results.find({3, 9, 1, 0});
    if (main != results.end()) {
        const Result& res = main->second;
        std::printf("  8x, 9 stages, mono: %.1f times the plain chain (goal 12)      %s\n", res.plain_ns / res.fast_ns,
                    res.plain_ns / res.fast_ns >= 12 ? "met" : "NOT met");
        std::printf("  8x, 9 stages, mono: %.2f times the slowest sequential filter (goal 1.6)  %s\n",
                    res.fast_ns / res.floor_ns, res.fast_ns / res.floor_ns <= 1.6 ? "met" : "NOT met");
    }
    auto high = results.find({3, 9, 1, 1});
    if (main != results.end() && high != results.end()) {
        const double ratio = high->second.fast_ns / main->second.fast_ns;
        std::printf("  8x, 9 stages, mono: High costs %.2f times Standard (goal 3)     %s\n", ratio,
                    ratio <= 3 ? "met" : "NOT met");
    }
    auto standardStereo = results.find({3, 9, 2, 0}), highStereo = results.find({3, 9, 2, 1});
    if (standardStereo != results.end() && highStereo != results.end())
        std::printf("  8x, 9 stages, stereo: High costs %.2f times Standard\n",
                    highStereo->second.fast_ns / standardStereo->second.fast_ns);
    std::printf("  every setting: at least %.1f times the plain chain (goal 8)    %s\n", worst,
                worst >= 8 ? "met" : "NOT met");
    std::printf("  stereo: at most %.2f times mono (goal 2)                       %s\n", worstStereo,
                worstStereo <= 2 ? "met" : "NOT met");
    for (const auto& [channels, rig] : RigResults()) {
        const double added = rig.added_ns;
        std::printf("  8x, 9 stages, %s: gate and -3 dB trim add %.2f ns a frame (goal 3)  %s\n",
                    channels == 2 ? "stereo" : "mono", added, added <= 3 ? "met" : "NOT met");
        auto plainRun = results.find({3, 9, channels, 0});
        if (plainRun != results.end())
            std::printf("  8x, 9 stages, %s: both off %.2f ns a frame, the chain alone %.2f ns\n",
                        channels == 2 ? "stereo" : "mono", rig.off_ns, plainRun->second.fast_ns);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Summary();
    return 0;
}
