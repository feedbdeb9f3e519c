// The tuner's cost at the editor's idle: one search of the window (a
// plucked low E and a high E, with its working memory kept, as the tuner
// keeps it) at the common rates, and one Update as a drawing pass makes it
// at 60 passes a second (the tap read, the window moved on, the search).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "effect/tuner.h"

namespace {

// A plucked string: harmonics to 10 kHz under the pluck's and pickup's
// combs, the higher ones dying sooner.
std::vector<float> Plucked(double frequency, double rate, double seconds) {
    std::vector<float> x(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0;
        for (int h = 1; h * frequency < 10000; ++h)
            v += std::sin(std::numbers::pi * h * 0.2) * std::sin(std::numbers::pi * h * 0.13) / h *
                 std::exp(-(1.0 + 0.8 * (h - 1)) * t) * std::sin(2 * std::numbers::pi * h * frequency * t);
        x[i] = static_cast<float>(0.3 * v);
    }
    return x;
}

void Search(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0)), frequency = static_cast<double>(state.range(1));
    const std::vector<float> x = Plucked(frequency, rate, 0.2);
    PitchScratch scratch;
    for (auto _ : state) benchmark::DoNotOptimize(FindPitch(x.data(), x.size(), rate, scratch));
    state.counters["valid"] = FindPitch(x.data(), x.size(), rate, scratch).valid;
}
BENCHMARK(Search)
    ->ArgNames({"rate", "Hz"})
    ->ArgsProduct({{44100, 48000, 96000, 192000}, {82, 1319}})
    ->Unit(benchmark::kMicrosecond);

void UpdateAtSixtyPasses(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const std::vector<float> tone = Plucked(82.41, rate, 1.0);
    std::vector<double> pass(static_cast<std::size_t>(rate / 60));
    auto tap = std::make_unique<SignalTap>();
    Tuner tuner;
    std::size_t at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (double& v : pass) v = tone[at++ % tone.size()];
        tap->Write(pass.data(), pass.data(), pass.size());
        state.ResumeTiming();
        tuner.Update(*tap, rate);
    }
    state.counters["valid"] = tuner.Reading().valid;
}
BENCHMARK(UpdateAtSixtyPasses)->ArgName("rate")->Arg(48000)->Arg(96000)->Unit(benchmark::kMicrosecond);

}  // namespace
