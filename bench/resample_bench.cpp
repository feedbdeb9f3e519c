// The impulse-response resampler on a 2 s response (a decaying noise) at
// the rate pairs a session meets: whole-number ratios through the rows of
// weights made once, and a ratio whose positions never repeat, made per
// output.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "effect/cabinet/resample.h"

namespace {

std::vector<double> Response(double rate, double seconds) {
    std::vector<double> x(static_cast<std::size_t>(rate * seconds));
    std::uint32_t state = 1;
    double envelope = 1, decay = 1 - 8 / rate;
    for (double& v : x) {
        state = state * 1664525u + 1013904223u;
        v = envelope * static_cast<double>(static_cast<std::int32_t>(state)) / 2147483648.0;
        envelope *= decay;
    }
    return x;
}

void TwoSecondResponse(benchmark::State& state) {
    const double from = static_cast<double>(state.range(0)), to = static_cast<double>(state.range(1));
    const std::vector<double> in = Response(from, 2.0);
    for (auto _ : state) benchmark::DoNotOptimize(cabinet::Resample(in, from, to));
}
BENCHMARK(TwoSecondResponse)
    ->ArgNames({"from", "to"})
    ->Args({384000, 48000})
    ->Args({384000, 44100})
    ->Args({44100, 48000})
    ->Args({48000, 44100})
    ->Args({48000, 192000})
    ->Args({768000, 8000})
    ->Args({44100, 44101})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
