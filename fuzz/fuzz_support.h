// Shared by the fuzz targets: a preamp instance made in-process through the
// same entry the module exports, driven through host::PluginInstance, and an
// abort() on any broken promise so the fuzzer reports it.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>

#include "effect/zandrel_effect.h"
#include "host/plugin_instance.h"
#include "runtime/instance.h"

namespace fuzzing {

inline AEffect* VSTCALLBACK PreampEntry(audioMasterCallback audioMaster) {
    return CreateEffectInstance(new TZandrelEffect(), audioMaster);
}

inline std::unique_ptr<host::PluginInstance> NewPreamp() {
    auto plugin = host::PluginInstance::Create(&PreampEntry);
    if (!plugin) {
        std::fprintf(stderr, "no instance\n");
        std::abort();
    }
    return plugin;
}

constexpr double kOutputLimit = 0.99;

template <class Sample>
void CheckOutput(const Sample* samples, int frames, const char* where) {
    for (int i = 0; i < frames; ++i) {
        // The clip level as the sample type holds it: 0.99f is a little above 0.99.
        if (!std::isfinite(samples[i]) || std::fabs(samples[i]) > static_cast<Sample>(kOutputLimit)) {
            std::fprintf(stderr, "%s: output %d is %g\n", where, i, static_cast<double>(samples[i]));
            std::abort();
        }
    }
}

// Reads the input front to back; zeros once it runs out.
struct Reader {
    const unsigned char* data;
    std::size_t size;
    std::size_t at = 0;
    bool Empty() const { return at >= size; }
    unsigned Byte() { return at < size ? data[at++] : 0u; }
    unsigned U16() { return Byte() | (Byte() << 8); }
    std::uint32_t U32() { return U16() | (static_cast<std::uint32_t>(U16()) << 16); }
    float Float() {
        std::uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

}  // namespace fuzzing
