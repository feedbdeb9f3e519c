/*
 * Takes a plug-in from a module file to a running instance and back. Calls go in the order
 * LoadModule, CreateInstance, StartProcessing, then StopProcessing. CreateInstance rejects effects
 * that cannot be used before opening them. UsesDoubles decides between float and double
 * processing, so the precision announced at creation matches the routine StartProcessing calls.
 */
#include "programs/render/plugin_session.h"

#include <algorithm>
#include <filesystem>

#include "programs/render/failure.h"

namespace render {

namespace {

constexpr VstIntPtr kProcessPrecision64 = 1;

}  // namespace

std::unique_ptr<host::Module> LoadModule(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) throw Failure(path + ": no such plug-in module");
    std::string reason;
    std::unique_ptr<host::Module> module = host::Module::Load(path, reason);
    if (!module) throw Failure(reason.empty() ? path + ": cannot load the module" : reason);
    return module;
}

std::unique_ptr<host::PluginInstance> CreateInstance(const host::Module& module, const std::string& path, double rate,
                                                     int blockSize) {
    auto plugin = host::PluginInstance::Create(module.Entry());
    if (!plugin) throw Failure(path + ": the plug-in refused to start (its entry point returned no valid effect)");
    const AEffect& effect = *plugin->Effect();
    if (effect.numOutputs < 1) throw Failure(path + ": the plug-in has no audio outputs");
    if (!effect.processReplacing && !(effect.processDoubleReplacing && (effect.flags & effFlagsCanDoubleReplacing)))
        throw Failure(path + ": the plug-in cannot process audio in place (no replacing process routine)");
    if (effect.numParams < 0 || effect.numInputs < 0 || effect.numPrograms < 0)
        throw Failure(path + ": the plug-in reports negative counts");
    plugin->Open();
    plugin->SetSampleRate(static_cast<float>(rate));
    plugin->SetBlockSize(blockSize);
    // Sent for doubles alone; a float instance is left at the precision it starts with.
    if (UsesDoubles(*plugin)) plugin->Dispatch(effSetProcessPrecision, 0, kProcessPrecision64);
    return plugin;
}

bool UsesDoubles(const host::PluginInstance& plugin) {
    const AEffect& effect = *plugin.Effect();
    return (effect.flags & effFlagsCanDoubleReplacing) && effect.processDoubleReplacing;
}

int StartProcessing(host::PluginInstance& plugin) {
    plugin.Resume();
    plugin.Dispatch(effStartProcess);
    const AEffect& effect = *plugin.Effect();
    // One pointer per channel on the larger side, so the same array serves as inputs and outputs:
    // 1 in and 2 out need two.
    std::size_t channels = static_cast<std::size_t>(std::max(effect.numInputs, effect.numOutputs));
    std::vector<double> doubles(1, 0.0);
    std::vector<float> floats(1, 0.0f);
    // The channels may share one sample because the block has zero frames.
    std::vector<double*> doubleBuffers(channels, doubles.data());
    std::vector<float*> floatBuffers(channels, floats.data());
    if (UsesDoubles(plugin))
        plugin.ProcessDoubleReplacing(doubleBuffers.data(), doubleBuffers.data(), 0);
    else
        plugin.ProcessReplacing(floatBuffers.data(), floatBuffers.data(), 0);
    // Read after the empty block, which may have updated it through the same AEffect; a negative
    // delay counts as 0.
    return std::max(effect.initialDelay, 0);
}

void StopProcessing(host::PluginInstance& plugin) {
    // The reverse of the order in StartProcessing.
    plugin.Dispatch(effStopProcess);
    plugin.Suspend();
}

}  // namespace render
