// The cabinet's convolver beside the sample chain in one run: nanoseconds
// per mono frame for an IR of 8192 taps (170 ms at 48 kHz), one of 96000
// (2 s) and one of 384000 (2 s at 192 kHz), in host blocks of 512 and of 64 frames, and Standard 8x with 9
// stages (mono) through the block chain as chain_bench times it. The
// longest single call of 64 frames shows how evenly the large partitions'
// work is spread. The whole rig (the gate on, Standard 8x, a built-in
// cabinet of 8192 taps, mono at 48 kHz) is timed through the preamp's own
// process call in process. A summary against the goals follows the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "cpu_clock.h"
#include "effect/cabinet/convolver.h"
#include "effect/coefficients.h"
#include "effect/fast_chain.h"
#include "effect/sample_chain.h"
#include "plugin/session/preamp_session.h"

namespace {

constexpr int kFrames = 16384;  // frames per timed pass: whole cycles of the largest partition size

double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

std::vector<double> Noise(std::size_t frames, unsigned seed) {
    std::vector<double> v(frames);
    for (double& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    }
    return v;
}

std::vector<double> DecayingIr(std::size_t taps) {
    std::vector<double> h = Noise(taps, 7);
    double gain = 1;
    for (double& t : h) {
        t *= gain;
        gain *= 1.0 - 6.9 / static_cast<double>(taps);
    }
    return h;
}

struct ConvResult {
    double ns = 0, worst_call_us = 0;
};
std::map<std::pair<int, int>, ConvResult>& ConvResults() {
    static std::map<std::pair<int, int>, ConvResult> results;
    return results;
}
double& ChainNs() {
    static double ns = 0;
    return ns;
}
double& RigNs(bool cabinet) {
    static double ns[2] = {};
    return ns[cabinet ? 1 : 0];
}

void Convolver(benchmark::State& state) {
    const int taps = static_cast<int>(state.range(0)), block = static_cast<int>(state.range(1));
    cabinet::Convolver c;
    c.Bind(cabinet::ConvolverIr::Make(DecayingIr(static_cast<std::size_t>(taps))));
    const std::vector<double> input = Noise(kFrames, 3);
    std::vector<double> x(input);
    for (int start = 0; start < 4 * kFrames; start += block) c.Process(x.data(), x.data(), block);  // warm
    std::vector<double> passes;
    for (auto _ : state) {
        x = input;
        const double t0 = bench::ThreadSeconds();
        for (int start = 0; start < kFrames; start += block) c.Process(x.data() + start, x.data() + start, block);
        const double t1 = bench::ThreadSeconds();
        benchmark::DoNotOptimize(x.data());
        passes.push_back(t1 - t0);
        state.SetIterationTime(t1 - t0);
    }
    // The longest call of a pass, in passes of their own (the clock's cost
    // stays out of the time per frame); the least of them stands, as a
    // pass that other work on the machine did not interrupt.
    double worst = 1e300;
    if (block == 64) {
        for (int pass = 0; pass < 50; ++pass) {
            x = input;
            double longest = 0;
            for (int start = 0; start < kFrames; start += block) {
                const auto a = std::chrono::steady_clock::now();
                c.Process(x.data() + start, x.data() + start, block);
                longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
            }
            worst = std::min(worst, longest);
        }
    }
    ConvResult res{Fastest(passes) * 1e9 / kFrames, worst * 1e6};
    ConvResults()[{taps, block}] = res;
    state.counters["ns_per_frame"] = res.ns;
    if (block == 64) state.counters["worst_call_us"] = res.worst_call_us;
}
BENCHMARK(Convolver)
    ->ArgNames({"taps", "block"})
    ->ArgsProduct({{8192, 96000, 384000}, {512, 64}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Standard 8x, 9 stages, mono, through the block chain in blocks of 512.
void StandardChain(benchmark::State& state) {
    CoefficientInputs in;
    in.oversample = 3;
    in.quality = 0;
    in.stages = 9;
    in.stereo = 1;  // the switch's "ON" is 0: mono
    const Coefficients k = ComputeCoefficients(WithInitConstants(in));
    const std::vector<double> left = Noise(kFrames, 5), right = Noise(kFrames, 6);
    std::vector<double> l(left), r(right);
    ChannelState sl, sr;
    OutputLevel level;
    level.Snap(k.out_gain);
    std::vector<double> passes;
    for (auto _ : state) {
        l = left;
        r = right;
        const double t0 = bench::ThreadSeconds();
        for (int start = 0; start < kFrames; start += 512)
            fast_chain::process_block(k, level, sl, sr, l.data() + start, r.data() + start, 512);
        const double t1 = bench::ThreadSeconds();
        benchmark::DoNotOptimize(l.data());
        passes.push_back(t1 - t0);
        state.SetIterationTime(t1 - t0);
    }
    ChainNs() = Fastest(passes) * 1e9 / kFrames;
    state.counters["ns_per_frame"] = ChainNs();
    state.SetLabel(fast_chain::IsaName(fast_chain::SelectedIsa()));
}
BENCHMARK(StandardChain)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The whole rig through the record's process call, as a host runs it: the
// gate at -40 dBFS, Standard 8x with 9 stages, the first built-in cabinet
// (or none, for what the rest of the rig costs), mono (both channels in and
// out), blocks of 512 at 48 kHz.
void WholeRig(benchmark::State& state) {
    const bool cabinet = state.range(0) != 0;
    PreampSession session;
    if (!session.Open(PreampSession::QuietHost, nullptr, 48000.0f, 512)) {
        state.SkipWithError("no instance");
        return;
    }
    session.SetPlain(12, -40);  // Gate Threshold, dB
    session.SetPlain(15, cabinet ? 1 : 0);  // Cabinet: the first built-in one
    session.Activate();
    const std::vector<double> left = Noise(kFrames, 5), right = Noise(kFrames, 6);
    std::vector<double> l(left), r(right);
    auto pass = [&] {
        l = left;
        r = right;
        for (int start = 0; start < kFrames; start += 512) {
            double* const io[2] = {l.data() + start, r.data() + start};
            session.Process(io, io, 512);
        }
    };
    for (int warm = 0; warm < 4; ++warm) pass();
    std::vector<double> passes;
    for (auto _ : state) {
        const double t0 = bench::ThreadSeconds();
        pass();
        const double t1 = bench::ThreadSeconds();
        benchmark::DoNotOptimize(l.data());
        passes.push_back(t1 - t0);
        state.SetIterationTime(t1 - t0);
    }
    RigNs(cabinet) = Fastest(passes) * 1e9 / kFrames;
    state.counters["ns_per_frame"] = RigNs(cabinet);
}
BENCHMARK(WholeRig)->ArgName("cabinet")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Summary() {
    const double chain = ChainNs();
    if (chain <= 0) return;
    std::printf("\nGoals (mono, per frame, Standard 8x 9 stages costs %.1f ns on %s):\n", chain,
                fast_chain::IsaName(fast_chain::SelectedIsa()));
    for (const auto& [key, res] : ConvResults()) {
        const auto [taps, block] = key;
        std::printf("  %6d taps, blocks of %3d: %6.1f ns, %.2f times Standard 8x", taps, block, res.ns, res.ns / chain);
        if (taps <= 96000) {
            const double goal = taps <= 8192 ? 1.0 : 3.0;
            std::printf(" (goal %.0f)  %s", goal, res.ns <= goal * chain ? "met" : "NOT met");
        }
        if (block == 64) std::printf("; longest call %.1f us", res.worst_call_us);
        std::printf("\n");
    }
    const double rig = RigNs(true), bare = RigNs(false);
    if (rig > 0)
        std::printf("  the whole rig (gate, Standard 8x, 8192-tap cabinet): %6.1f ns, %.2f times Standard 8x (goal 1.7)  %s;"
                    " without the cabinet %.1f ns\n",
                    rig, rig / chain, rig <= 1.7 * chain ? "met" : "NOT met", bare);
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
