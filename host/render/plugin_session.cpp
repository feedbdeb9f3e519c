#include "host/render/plugin_session.h"

#include <algorithm>
#include <filesystem>

#include "host/render/failure.h"
#include "host/render/text.h"

namespace render {

namespace {

constexpr VstIntPtr kProcessPrecision64 = 1;
constexpr std::size_t kTextBytes = 256;  // far beyond any text field of the interface

VstInt32 VendorVersion(host::PluginInstance& plugin) {
    auto version = static_cast<VstInt32>(plugin.Dispatch(effGetVendorVersion));
    return version != 0 ? version : plugin.Effect()->version;
}

void SetProgramName(host::PluginInstance& plugin, const std::string& name) {
    char text[kVstMaxProgNameLen] = {};
    name.copy(text, sizeof text - 1);
    plugin.Dispatch(effSetProgramName, 0, 0, text);
}

void SetAll(host::PluginInstance& plugin, const std::vector<float>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) plugin.SetParameter(static_cast<VstInt32>(i), params[i]);
}

std::vector<float> GetAll(host::PluginInstance& plugin) {
    std::vector<float> params;
    for (VstInt32 i = 0; i < plugin.Effect()->numParams; ++i) params.push_back(plugin.GetParameter(i));
    return params;
}

void CheckParamCount(const AEffect& effect, std::size_t count) {
    if (count != static_cast<std::size_t>(effect.numParams)) {
        throw Failure("the preset holds " + std::to_string(count) + " parameters, the plug-in has " +
                      std::to_string(effect.numParams));
    }
}

}  // namespace

std::unique_ptr<host::Module> LoadModule(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) throw Failure(path + ": no such plug-in module");
    std::string reason;
    std::unique_ptr<host::Module> module = host::Module::Load(path, reason);
    if (!module) throw Failure(reason.empty() ? path + ": cannot load the module" : reason);
    return module;
}

std::unique_ptr<host::PluginInstance> CreateInstance(const host::Module& module, const std::string& path,
                                                     double rate, int blockSize) {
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
    if (UsesDoubles(*plugin)) plugin->Dispatch(effSetProcessPrecision, 0, kProcessPrecision64);
    return plugin;
}

void ApplyPreset(host::PluginInstance& plugin, const PresetFile& preset) {
    const AEffect& effect = *plugin.Effect();
    if (preset.fxID != effect.uniqueID)
        throw Failure("preset is for another plug-in (ID " + FourChars(preset.fxID) + ")");
    if (preset.opaque && !(effect.flags & effFlagsProgramChunks))
        throw Failure("the preset holds a chunk, but the plug-in keeps no chunks");
    if (preset.kind == PresetFile::Kind::Program) {
        if (!preset.opaque) CheckParamCount(effect, preset.params.size());
        plugin.Dispatch(effBeginLoadProgram);
        plugin.Dispatch(effBeginSetProgram);
        if (preset.opaque)
            plugin.SetChunk(preset.chunk, true);
        else
            SetAll(plugin, preset.params);
        SetProgramName(plugin, preset.name);
        plugin.Dispatch(effEndSetProgram);
        return;
    }
    if (preset.opaque) {
        plugin.Dispatch(effBeginLoadBank);
        plugin.SetChunk(preset.chunk, false);
    } else {
        if (preset.programs.size() > static_cast<std::size_t>(std::max(effect.numPrograms, 1)))
            throw Failure("the preset holds " + std::to_string(preset.programs.size()) + " programs, the plug-in has " +
                          std::to_string(effect.numPrograms));
        plugin.Dispatch(effBeginLoadBank);
        for (std::size_t i = 0; i < preset.programs.size(); ++i) {
            CheckParamCount(effect, preset.programs[i].params.size());
            plugin.Dispatch(effSetProgram, 0, static_cast<VstIntPtr>(i));
            SetAll(plugin, preset.programs[i].params);
            SetProgramName(plugin, preset.programs[i].name);
        }
    }
    VstInt32 current = preset.currentProgram;
    if (current < 0 || current >= std::max(effect.numPrograms, 1)) current = 0;
    plugin.Dispatch(effSetProgram, 0, current);
}

void ApplySettings(host::PluginInstance& plugin, const Settings& settings) {
    if (settings.preset) ApplyPreset(plugin, *settings.preset);
    if (settings.programName) SetProgramName(plugin, *settings.programName);
    for (const auto& [index, value] : settings.params) plugin.SetParameter(index, value);
}

PresetFile CapturePreset(host::PluginInstance& plugin, PresetFile::Kind kind) {
    const AEffect& effect = *plugin.Effect();
    PresetFile preset;
    preset.kind = kind;
    preset.opaque = (effect.flags & effFlagsProgramChunks) != 0;
    preset.fxID = effect.uniqueID;
    preset.fxVersion = VendorVersion(plugin);
    preset.numParams = effect.numParams;
    if (kind == PresetFile::Kind::Program) {
        preset.version = 1;
        preset.name = TextOf(plugin, effGetProgramName);
        if (preset.opaque)
            preset.chunk = plugin.GetChunk(true);
        else
            preset.params = GetAll(plugin);
        return preset;
    }
    preset.version = 2;
    preset.numPrograms = std::max(effect.numPrograms, 1);
    preset.currentProgram = static_cast<VstInt32>(plugin.Dispatch(effGetProgram));
    if (preset.opaque) {
        preset.chunk = plugin.GetChunk(false);
        return preset;
    }
    for (VstInt32 i = 0; i < preset.numPrograms; ++i) {
        plugin.Dispatch(effSetProgram, 0, i);
        preset.programs.push_back({TextOf(plugin, effGetProgramName), GetAll(plugin)});
    }
    plugin.Dispatch(effSetProgram, 0, preset.currentProgram);
    return preset;
}

bool UsesDoubles(const host::PluginInstance& plugin) {
    const AEffect& effect = *plugin.Effect();
    return (effect.flags & effFlagsCanDoubleReplacing) && effect.processDoubleReplacing;
}

std::string TextOf(host::PluginInstance& plugin, VstInt32 opcode, VstInt32 index) {
    char text[kTextBytes] = {};
    plugin.Dispatch(opcode, index, 0, text);
    text[kTextBytes - 1] = 0;
    return text;
}

int StartProcessing(host::PluginInstance& plugin) {
    plugin.Resume();
    plugin.Dispatch(effStartProcess);
    const AEffect& effect = *plugin.Effect();
    std::size_t channels = static_cast<std::size_t>(std::max(effect.numInputs, effect.numOutputs));
    std::vector<double> doubles(1, 0.0);
    std::vector<float> floats(1, 0.0f);
    std::vector<double*> doubleBuffers(channels, doubles.data());
    std::vector<float*> floatBuffers(channels, floats.data());
    if (UsesDoubles(plugin))
        plugin.ProcessDoubleReplacing(doubleBuffers.data(), doubleBuffers.data(), 0);
    else
        plugin.ProcessReplacing(floatBuffers.data(), floatBuffers.data(), 0);
    return std::max(effect.initialDelay, 0);
}

void StopProcessing(host::PluginInstance& plugin) {
    plugin.Dispatch(effStopProcess);
    plugin.Suspend();
}

}  // namespace render
