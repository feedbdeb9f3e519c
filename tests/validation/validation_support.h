// The built module, loaded once per process, and instances of it prepared
// the way a host prepares them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "host/vst_module.h"

namespace validation {

inline host::Module& LoadedModule() {
    static std::unique_ptr<host::Module> module = [] {
        std::string error;
        auto loaded = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
        if (!loaded) ADD_FAILURE() << "cannot load " << BRUMHOLD_MODULE_PATH << ": " << error;
        return loaded;
    }();
    return *module;
}

inline std::unique_ptr<host::PluginInstance> NewInstance(host::HostScript script = {}) {
    return host::PluginInstance::Create(LoadedModule().Entry(), std::move(script));
}

// Opened, rate and block size set, resumed.
inline std::unique_ptr<host::PluginInstance> Running(float rate = 48000.0f, VstInt32 block = 512) {
    auto plugin = NewInstance();
    if (!plugin) return plugin;
    plugin->Open();
    plugin->SetSampleRate(rate);
    plugin->SetBlockSize(block);
    plugin->Resume();
    return plugin;
}

// Parameter indices and the normalised values of their steps.
constexpr VstInt32 kParamCount = 10;
constexpr VstInt32 kStagesParam = 3;     // 5..10 stages
constexpr VstInt32 kStereoParam = 4;     // on / off
constexpr VstInt32 kOutputParam = 8;     // -24..24 dB
constexpr VstInt32 kOversampleParam = 9; // off, 2x, 4x, 8x
constexpr float kOutputLimit = 0.99f;

// Small deterministic generator, so every run sees the same "noise".
struct Noise {
    std::uint64_t state;
    explicit Noise(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Uniform in [-1, 1].
    double Unit() { return static_cast<double>(Next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }
};

// Processes frames of stereo input through the instance in blocks of at most
// `block` frames, separate buffers in and out, and returns the outputs.
template <class Sample>
struct Stereo {
    std::vector<Sample> left, right;
    explicit Stereo(std::size_t frames = 0) : left(frames), right(frames) {}
    std::size_t Frames() const { return left.size(); }
};

inline void Process(host::PluginInstance& plugin, float** in, float** out, VstInt32 frames) {
    plugin.ProcessReplacing(in, out, frames);
}
inline void Process(host::PluginInstance& plugin, double** in, double** out, VstInt32 frames) {
    plugin.ProcessDoubleReplacing(in, out, frames);
}

template <class Sample>
Stereo<Sample> RunBlocks(host::PluginInstance& plugin, const Stereo<Sample>& input, VstInt32 block) {
    Stereo<Sample> output(input.Frames());
    std::size_t done = 0;
    while (done < input.Frames()) {
        auto frames = static_cast<VstInt32>(std::min<std::size_t>(static_cast<std::size_t>(block), input.Frames() - done));
        Sample* in[2] = {const_cast<Sample*>(input.left.data() + done), const_cast<Sample*>(input.right.data() + done)};
        Sample* out[2] = {output.left.data() + done, output.right.data() + done};
        Process(plugin, in, out, frames);
        done += static_cast<std::size_t>(frames);
    }
    return output;
}

// The first sample index that is not finite or beyond the limit, or -1.
template <class Sample>
long FirstBadSample(const std::vector<Sample>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!std::isfinite(samples[i]) || std::fabs(samples[i]) > kOutputLimit) return static_cast<long>(i);
    return -1;
}

template <class Sample>
double Peak(const std::vector<Sample>& samples, std::size_t from = 0) {
    double peak = 0;
    for (std::size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::fabs(static_cast<double>(samples[i])));
    return peak;
}

}  // namespace validation
