// The VST module as the formats' tests compare with it: loaded by path as a
// host loads it, opened at a rate and block size, its parameters set by
// plain value and its output rendered block by block, so each result of
// another format has a reference to equal.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "effect/controls.h"
#include "host/plugin_instance.h"
#include "host/vst_module.h"

namespace testing_support {

class VstReference {
public:
    explicit VstReference(float rate = 48000.0f, VstInt32 block = 4096) {
        std::string error;
        module_ = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
        if (!module_) return;
        plugin_ = host::PluginInstance::Create(module_->Entry());
        if (!plugin_) return;
        plugin_->Open();
        plugin_->SetSampleRate(rate);
        plugin_->SetBlockSize(block);
        plugin_->Resume();
    }
    bool Ready() const { return plugin_ != nullptr; }
    host::PluginInstance& Plugin() { return *plugin_; }

    // Parameter `index` at its plain value, as a VST host sets it: mapped onto 0..1.
    void Set(std::size_t index, double plain) {
        const Control& c = kControls[index];
        plugin_->SetParameter(static_cast<VstInt32>(index), static_cast<float>((plain - c.minimum) / (c.maximum - c.minimum)));
    }

    // Interleaved left then right per frame, in blocks of `block` frames.
    std::vector<float> Run(const std::vector<float>& left, const std::vector<float>& right, std::size_t block) {
        std::vector<float> out;
        std::vector<float> in0(block), in1(block), out0(block), out1(block);
        for (std::size_t start = 0; start < left.size(); start += block) {
            const std::size_t n = std::min(block, left.size() - start);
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

}  // namespace testing_support
