// Effects and helpers for tests that drive the runtime through the record's
// dispatcher, as a host would, without the preamp's own sections.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "host/plugin_instance.h"
#include "plugin/chostex.h"
#include "runtime/instance.h"
#include "runtime/zandrel.h"

namespace testing_support {

// Counts every section and records their order as letters:
// I init, S slider, B block, P sample, R reset, Z serialize.
class RecordingEffect : public TZandrel {
public:
    RecordingEffect() {
        effect_name = "Recording Effect";
        product_name = "Recorder";
        vendor_name = "Tests";
        program_name = "Program";
        vendor_version = 7;
        unique_id = 1234;
        io_channels = 2;
        editor_width = 736;
        editor_height = 312;
    }
    void Reset() override {
        TZandrel::Reset();
        ClearEffectVariables();
        Mark('R');
    }
    void OnInit() override {
        init_rate = sample_rate;
        init_block = block_size;
        init_channels = channel_count;
        init_tempo = tempo;
        Mark('I');
    }
    void OnSlider() override {
        slider_rate = sample_rate;
        Mark('S');
    }
    void OnBlock() override {
        ++blocks;
        if (on_block_latency) latency_samples = next_latency;
        if (on_block_display) display_request = next_display;
    }
    void OnSample() override {
        ++samples;
        sample_rate_seen = sample_rate;
        if (overwrite_rate) sample_rate = -1.0;
        sample_vars[0] = sample_vars[0] * 2.0 + 1.0;
        sample_vars[1] = sample_vars[1] * -1.0;
    }
    void OnSerialize() override {
        Mark('Z');
        if (!serialize_values) return;
        for (int slot = 1; slot <= 64; ++slot) FileVar(file_records[0], slider_values[slot]);
    }

    // Section order as letters, without allocating.
    std::string Order() const { return std::string(order.data(), order_size); }
    void Mark(char letter) {
        if (order_size < order.size()) order[order_size++] = letter;
    }

    std::array<char, 256> order{};
    std::size_t order_size = 0;
    std::atomic<long> blocks{0}, samples{0};
    double init_rate = 0, init_block = 0, init_channels = 0, init_tempo = 0, slider_rate = 0;
    double sample_rate_seen = 0;
    bool overwrite_rate = false;
    bool serialize_values = true;
    bool on_block_latency = false, on_block_display = false;
    double next_latency = 0, next_display = 0;
};

// The effect most recently made by a TestEntry, for inspection.
inline TZandrel*& LastEffect() {
    static TZandrel* last = nullptr;
    return last;
}

template <class Effect>
AEffect* VSTCALLBACK TestEntry(audioMasterCallback audioMaster) {
    auto* effect = new Effect();
    LastEffect() = effect;
    return CreateEffectInstance(effect, audioMaster);
}

// The wrapper behind a record.
inline CHostex* WrapperOf(AEffect* effect) {
    return static_cast<CHostex*>(static_cast<AudioEffect*>(effect->object));
}

template <class Effect>
struct Instance {
    std::unique_ptr<host::PluginInstance> plugin;
    Effect* effect = nullptr;
    CHostex* wrapper = nullptr;

    explicit Instance(host::HostScript script = {}) {
        plugin = host::PluginInstance::Create(&TestEntry<Effect>, std::move(script));
        if (!plugin) return;
        effect = static_cast<Effect*>(LastEffect());
        wrapper = WrapperOf(plugin->Effect());
    }
    host::PluginInstance* operator->() { return plugin.get(); }
};

// Stereo float buffers of a given length.
template <class Sample>
struct StereoBuffers {
    explicit StereoBuffers(int frames) : left(frames), right(frames), outLeft(frames), outRight(frames) {}
    std::vector<Sample> left, right, outLeft, outRight;
    Sample* in[2] = {left.data(), right.data()};
    Sample* out[2] = {outLeft.data(), outRight.data()};
};

inline VstTimeInfo TimeRecord(double tempo, int numerator, int denominator, int flags, double ppq = 0.0) {
    VstTimeInfo info{};
    info.tempo = tempo;
    info.timeSigNumerator = numerator;
    info.timeSigDenominator = denominator;
    info.flags = flags;
    info.ppqPos = ppq;
    info.sampleRate = 44100.0;
    return info;
}

}  // namespace testing_support
