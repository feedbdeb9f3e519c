// One plug-in instance's process calls over staging buffers in double
// precision, whichever precision the plug-in processes in.
#pragma once

#include <vector>

#include "host/plugin_instance.h"

namespace render {

class BlockProcessor {
public:
    BlockProcessor(host::PluginInstance& plugin, int blockSize);

    double* Input(int channel) { return inputs_[static_cast<std::size_t>(channel)].data(); }
    const double* Output(int channel) const { return outputs_[static_cast<std::size_t>(channel)].data(); }
    int Inputs() const { return static_cast<int>(inputs_.size()); }
    int Outputs() const { return static_cast<int>(outputs_.size()); }
    void Run(int frames);

private:
    host::PluginInstance& plugin_;
    bool doubles_;
    std::vector<std::vector<double>> inputs_, outputs_;
    std::vector<std::vector<float>> floatInputs_, floatOutputs_;
    std::vector<double*> inputPointers_, outputPointers_;
    std::vector<float*> floatInputPointers_, floatOutputPointers_;
};

}  // namespace render
