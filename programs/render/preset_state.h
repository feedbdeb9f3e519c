// Bringing an instance to the state the user asked for (preset, program
// name, parameter settings), replayed the same way on every instance, and
// reading its state back as a preset.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/plugin_instance.h"
#include "programs/render/cabinet_choice.h"
#include "programs/render/preset_file.h"

namespace render {

// Everything applied to a fresh instance before it runs.
struct Settings {
    std::optional<PresetFile> preset;
    std::optional<CabinetSetting> cabinet;  // --cabinet, after the preset
    std::optional<std::string> programName;
    std::vector<std::pair<VstInt32, float>> params;  // index, normalised value
};

// Throws Failure for a preset made for another plug-in or that does not fit.
// A chunk of the preamp sets its sound and leaves its rig controls as the
// instance holds them.
void ApplyPreset(host::PluginInstance& plugin, const PresetFile& preset);
void ApplySettings(host::PluginInstance& plugin, const Settings& settings);

// effSetProgramName with the name cut to the interface's buffer.
void SetProgramName(host::PluginInstance& plugin, const std::string& name);

// The instance's present state as a program or a bank.
PresetFile CapturePreset(host::PluginInstance& plugin, PresetFile::Kind kind);

}  // namespace render
