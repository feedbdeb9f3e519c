// The VST module rendering the same input as the LV2 tests, loaded by path
// as a host loads it, so each LV2 result has a reference to equal.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "effect/controls.h"
#include "host/plugin_instance.h"
#include "host/vst_module.h"
#include "plugin/lv2/lv2_ports.h"
#include "tests/support/guitar_phrase.h"

namespace lv2test {

using Controls = std::array<float, lv2port::kControlCount>;

inline Controls DefaultControls() {
    Controls values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(kControls[i].default_value);
    return values;
}

using TestSignal = testing_support::GuitarPhrase<float>;

class VstReference {
public:
    explicit VstReference(float rate = 48000.0f) {
        std::string error;
        module_ = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
        if (!module_) return;
        plugin_ = host::PluginInstance::Create(module_->Entry());
        if (!plugin_) return;
        plugin_->Open();
        plugin_->SetSampleRate(rate);
        plugin_->SetBlockSize(256);
        plugin_->Resume();
    }
    bool Ready() const { return plugin_ != nullptr; }
    host::PluginInstance& Plugin() { return *plugin_; }

    // The control values as a host sets the parameters: mapped onto 0..1.
    void Set(const Controls& values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Control& c = kControls[i];
            plugin_->SetParameter(static_cast<VstInt32>(i),
                                  static_cast<float>((static_cast<double>(values[i]) - c.minimum) / (c.maximum - c.minimum)));
        }
    }

    // Interleaved left then right per frame, in blocks of 256 frames.
    std::vector<float> Run(const std::vector<float>& left, const std::vector<float>& right) {
        std::vector<float> out;
        constexpr std::size_t kBlock = 256;
        std::vector<float> in0(kBlock), in1(kBlock), out0(kBlock), out1(kBlock);
        for (std::size_t start = 0; start < left.size(); start += kBlock) {
            const std::size_t n = std::min(kBlock, left.size() - start);
            std::copy_n(left.begin() + static_cast<long>(start), n, in0.begin());
            std::copy_n(right.begin() + static_cast<long>(start), n, in1.begin());
            float* inputs[2] = {in0.data(), in1.data()};
            float* outputs[2] = {out0.data(), out1.data()};
            plugin_->ProcessReplacing(inputs, outputs, static_cast<VstInt32>(n));
            for (std::size_t i = 0; i < n; ++i) {
                out.push_back(out0[i]);
                out.push_back(out1[i]);
            }
        }
        return out;
    }

    VstInt32 Latency() const { return plugin_->Effect()->initialDelay; }

private:
    std::unique_ptr<host::Module> module_;
    std::unique_ptr<host::PluginInstance> plugin_;
};

}  // namespace lv2test
