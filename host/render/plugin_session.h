// Loading a VST 2 module and bringing one of its instances to the state the
// user asked for: preset, program name and parameter settings, replayed the
// same way on every instance.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/plugin_instance.h"
#include "host/render/preset_file.h"
#include "host/vst_module.h"

namespace render {

// Throws Failure when the file is missing or is no VST 2 module.
std::unique_ptr<host::Module> LoadModule(const std::string& path);

// A new instance, opened, at the given rate and block size. Throws Failure
// when the entry point makes no valid instance or the plug-in has no audio.
std::unique_ptr<host::PluginInstance> CreateInstance(const host::Module& module, const std::string& path,
                                                     double rate, int blockSize);

// Everything applied to a fresh instance before it runs.
struct Settings {
    std::optional<PresetFile> preset;
    std::string presetPath;                       // for messages
    std::optional<std::string> programName;
    std::vector<std::pair<VstInt32, float>> params;  // index, normalised value
};

// Throws Failure for a preset made for another plug-in or that does not fit.
void ApplyPreset(host::PluginInstance& plugin, const PresetFile& preset);
void ApplySettings(host::PluginInstance& plugin, const Settings& settings);

// The instance's present state as a program or a bank.
PresetFile CapturePreset(host::PluginInstance& plugin, PresetFile::Kind kind);

// Resumes the instance and runs an empty block so the plug-in reports the
// latency of its settings; returns that latency in samples.
int StartProcessing(host::PluginInstance& plugin);
void StopProcessing(host::PluginInstance& plugin);

// Whether process calls go through the double-precision routine.
bool UsesDoubles(const host::PluginInstance& plugin);

// A text request into a zeroed buffer: empty when the plug-in writes nothing.
std::string TextOf(host::PluginInstance& plugin, VstInt32 opcode, VstInt32 index = 0);

}  // namespace render
