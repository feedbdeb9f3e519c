/*
 * Lets callers work in double precision with a plug-in of either precision. They fill the Input
 * buffers, call Run and read the Output buffers; for a single-precision plug-in, Run converts
 * through a second set of buffers on the way in and out.
 */
#include "programs/render/block_processor.h"

#include "programs/render/plugin_session.h"

namespace render {

BlockProcessor::BlockProcessor(host::PluginInstance& plugin, int blockSize)
    : plugin_(plugin), doubles_(UsesDoubles(plugin)) {
    const AEffect& effect = *plugin.Effect();
    auto size = static_cast<std::size_t>(blockSize);
    inputs_.assign(static_cast<std::size_t>(effect.numInputs), std::vector<double>(size));
    outputs_.assign(static_cast<std::size_t>(effect.numOutputs), std::vector<double>(size));
    // These pointers stay valid because the buffers are not resized after construction.
    for (auto& buffer : inputs_) inputPointers_.push_back(buffer.data());
    for (auto& buffer : outputs_) outputPointers_.push_back(buffer.data());
    if (doubles_) return;
    floatInputs_.assign(inputs_.size(), std::vector<float>(size));
    floatOutputs_.assign(outputs_.size(), std::vector<float>(size));
    for (auto& buffer : floatInputs_) floatInputPointers_.push_back(buffer.data());
    for (auto& buffer : floatOutputs_) floatOutputPointers_.push_back(buffer.data());
}

void BlockProcessor::Run(int frames) {
    // frames must not exceed the block size given to the constructor, which is the length of every
    // buffer.
    auto count = static_cast<std::size_t>(frames);
    if (doubles_) {
        plugin_.ProcessDoubleReplacing(inputPointers_.data(), outputPointers_.data(), frames);
        return;
    }
    // Converts just the frames of this call, so a short last block leaves older samples behind it
    // untouched.
    for (std::size_t c = 0; c < inputs_.size(); ++c)
        for (std::size_t i = 0; i < count; ++i) floatInputs_[c][i] = static_cast<float>(inputs_[c][i]);
    plugin_.ProcessReplacing(floatInputPointers_.data(), floatOutputPointers_.data(), frames);
    for (std::size_t c = 0; c < outputs_.size(); ++c)
        for (std::size_t i = 0; i < count; ++i) outputs_[c][i] = floatOutputs_[c][i];
}

}  // namespace render
