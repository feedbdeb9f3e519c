#include "host/voicing/render.h"

#include <algorithm>

#include "host/plugin_instance.h"

namespace voicing {

bool Render(host::EntryProc entry, const presets::State& state, const std::vector<float>& input, double rate,
            std::vector<float>& output, std::string& error) {
    constexpr int kBlock = 512;
    auto plugin = host::PluginInstance::Create(entry);
    if (!plugin) return error = "the module made no instance", false;
    const AEffect& effect = *plugin->Effect();
    if (effect.numOutputs < 1 || effect.numInputs < 1 || !effect.processReplacing)
        return error = "the plug-in takes no audio in place", false;
    plugin->Open();
    plugin->SetSampleRate(static_cast<float>(rate));
    plugin->SetBlockSize(kBlock);
    plugin->SetChunk({state.begin(), state.end()}, true);
    plugin->Resume();
    plugin->Dispatch(effStartProcess);

    const auto latency = static_cast<std::size_t>(std::max(effect.initialDelay, 0));
    const std::size_t total = input.size() + latency;
    std::vector<std::vector<float>> in(static_cast<std::size_t>(effect.numInputs), std::vector<float>(kBlock)),
        out(static_cast<std::size_t>(effect.numOutputs), std::vector<float>(kBlock));
    std::vector<float*> inputs, outputs;
    for (auto& b : in) inputs.push_back(b.data());
    for (auto& b : out) outputs.push_back(b.data());
    output.clear();
    output.reserve(input.size());
    for (std::size_t done = 0; done < total;) {
        const std::size_t frames = std::min<std::size_t>(kBlock, total - done);
        for (auto& b : in)
            for (std::size_t i = 0; i < frames; ++i) b[i] = done + i < input.size() ? input[done + i] : 0.0f;
        plugin->ProcessReplacing(inputs.data(), outputs.data(), static_cast<VstInt32>(frames));
        for (std::size_t i = 0; i < frames; ++i)
            if (done + i >= latency) output.push_back(out[0][i]);
        done += frames;
    }
    plugin->Dispatch(effStopProcess);
    plugin->Suspend();
    plugin->Close();
    return true;
}

}  // namespace voicing
