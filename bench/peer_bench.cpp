// The Brumhold module beside a peer tube preamp, both loaded by path and
// driven by the same host library, rendering the same 60 s of guitar at
// 44.1 kHz in 512-frame float blocks. Brumhold runs at its default 8x and
// with oversampling off; the peer as it comes. Times are the thread's
// processor time per 60 s pass; counters: nanoseconds per frame and the
// realtime factor.
//
//   peer_bench [--benchmark options]     peer from BRUMHOLD_PEER, else
//                                         /usr/lib/vst/ZamTube-vst.so
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cpu_clock.h"
#include "host/plugin_instance.h"
#include "host/vst_module.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr int kBlock = 512;

// Notes of a slow riff, each a plucked string: harmonics that decay, a
// little pick noise at the onset.
const std::vector<float>& Guitar() {
    static const std::vector<float> signal = [] {
        const double notes[] = {82.41, 110.0, 146.83, 98.0, 123.47, 82.41, 164.81, 110.0};
        std::vector<float> v(static_cast<std::size_t>(kRate) * kSeconds);
        unsigned noise = 7;
        for (std::size_t i = 0; i < v.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            int note = static_cast<int>(t / 0.75);
            double since = t - note * 0.75, f = notes[note % 8], x = 0;
            for (int h = 1; h <= 10; ++h) x += std::sin(2 * 3.141592653589793 * f * h * since) * std::exp(-h * 0.4);
            noise = noise * 1664525u + 1013904223u;
            double pick = since < 0.01 ? ((noise >> 9) / 8388608.0 - 1) * 0.2 : 0;
            v[i] = static_cast<float>((x * 0.5 + pick) * std::exp(-3 * since));
        }
        return v;
    }();
    return signal;
}

struct Loaded {
    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::PluginInstance> instance;
};

Loaded Load(const std::string& path) {
    Loaded l;
    std::string error;
    l.module = host::Module::Load(path, error);
    if (!l.module || !l.module->Entry()) return l;
    l.instance = host::PluginInstance::Create(l.module->Entry());
    if (!l.instance) return l;
    l.instance->Open();
    l.instance->SetSampleRate(static_cast<float>(kRate));
    l.instance->SetBlockSize(kBlock);
    l.instance->Resume();
    return l;
}

void Render(benchmark::State& state, const std::string& path, int oversampleParameter, float oversampleValue) {
    Loaded l = Load(path);
    if (!l.instance) {
        state.SkipWithError(("cannot load " + path).c_str());
        return;
    }
    if (oversampleParameter >= 0) l.instance->SetParameter(oversampleParameter, oversampleValue);
    AEffect* effect = l.instance->Effect();
    const int ins = effect->numInputs, outs = effect->numOutputs;
    const std::vector<float>& signal = Guitar();
    std::vector<std::vector<float>> inBuf(static_cast<std::size_t>(ins), std::vector<float>(kBlock));
    std::vector<std::vector<float>> outBuf(static_cast<std::size_t>(outs), std::vector<float>(kBlock));
    std::vector<float*> in, out;
    for (auto& b : inBuf) in.push_back(b.data());
    for (auto& b : outBuf) out.push_back(b.data());
    const std::size_t frames = signal.size();
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = bench::ThreadSeconds();
        for (std::size_t start = 0; start + kBlock <= frames; start += kBlock) {
            for (auto& b : inBuf) std::copy(signal.begin() + static_cast<long>(start),
                                            signal.begin() + static_cast<long>(start + kBlock), b.begin());
            l.instance->ProcessReplacing(in.data(), out.data(), kBlock);
        }
        benchmark::ClobberMemory();
        const double pass = bench::ThreadSeconds() - t0;
        seconds += pass;
        state.SetIterationTime(pass);
    }
    const double perPass = seconds / static_cast<double>(state.iterations());
    state.counters["ns_per_frame"] = perPass * 1e9 / static_cast<double>(frames);
    state.counters["xRT"] = kSeconds / perPass;
    state.SetLabel(std::to_string(ins) + " in, " + std::to_string(outs) + " out");
    l.instance->Suspend();
    l.instance->Close();
}

std::string PeerPath() {
    const char* env = std::getenv("BRUMHOLD_PEER");
    return env && *env ? env : "/usr/lib/vst/ZamTube-vst.so";
}

// Parameter 9 is the oversampling switch: 1.0 is 8x, 0.0 off.
void BrumholdDefault8x(benchmark::State& state) { Render(state, BRUMHOLD_MODULE_PATH, -1, 0); }
void BrumholdOversamplingOff(benchmark::State& state) { Render(state, BRUMHOLD_MODULE_PATH, 9, 0.0f); }
void PeerTubePreamp(benchmark::State& state) { Render(state, PeerPath(), -1, 0); }

BENCHMARK(BrumholdDefault8x)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BrumholdOversamplingOff)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(PeerTubePreamp)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
