/*
 * Moves a plug-in instance between states. ApplySettings puts a preset, a cabinet, a name and
 * single parameters on it in that order, and CapturePreset reads the state back into the same
 * PresetFile form that ApplyPreset takes. Whether the state travels as one opaque chunk or as
 * parameter values depends on the preset when applying and on the plug-in's chunk flag when
 * capturing. Parameter values belong to the selected program, so the bank paths without a chunk
 * select each program before touching its values.
 */
#include "programs/render/preset_state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "effect/controls.h"
#include "presets/preset_codec.h"
#include "programs/render/failure.h"
#include "programs/render/preset_checks.h"
#include "programs/render/text.h"

namespace render {

namespace {

// The effect's own version field serves when the plug-in answers 0 to the query.
VstInt32 VendorVersion(host::PluginInstance& plugin) {
    auto version = static_cast<VstInt32>(plugin.Dispatch(effGetVendorVersion));
    return version != 0 ? version : plugin.Effect()->version;
}

void SetAll(host::PluginInstance& plugin, const std::vector<float>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) plugin.SetParameter(static_cast<VstInt32>(i), params[i]);
}

std::vector<float> GetAll(host::PluginInstance& plugin) {
    std::vector<float> params;
    for (VstInt32 i = 0; i < plugin.Effect()->numParams; ++i) params.push_back(plugin.GetParameter(i));
    return params;
}

bool IsPreamp(host::PluginInstance& plugin) {
    return static_cast<std::uint32_t>(plugin.Effect()->uniqueID) == presets::kPreampId;
}

// The preamp's own chunk sets its sound; every rig control (effect/controls.h)
// keeps the value the instance holds, the tool's default (a -p comes after
// the preset). A preset that carries its cabinet (a record after the state)
// sets the cabinet's controls and IR; one that does not keeps those too,
// the instance's record going with the state. Another plug-in's chunk is
// used as it is.
std::vector<unsigned char> KeepingTheRig(host::PluginInstance& plugin, const std::vector<unsigned char>& chunk,
                                         bool program) {
    if (!IsPreamp(plugin)) return chunk;
    const std::vector<unsigned char> current = plugin.GetChunk(program);
    const presets::State marked = presets::MarkedState();
    // Only the first four bytes are compared, the mark a state begins with; shorter data is no
    // state.
    auto isState = [&](const std::vector<unsigned char>& bytes) {
        return bytes.size() >= 4 && std::equal(marked.begin(), marked.begin() + 4, bytes.begin());
    };
    // Bytes can be merged by offset only when both sides have this layout; otherwise the preset's
    // chunk goes in unchanged.
    if (!isState(current) || !isState(chunk)) return chunk;
    const bool carries = chunk.size() > presets::kStateBytes;
    std::vector<unsigned char> kept(chunk.begin(), chunk.begin() + std::min(chunk.size(), presets::kStateBytes));
    // Slider n occupies the four bytes at 4 * n, so slider 3 is bytes 12 to 15. The range is
    // tested against both buffers because either may be shorter than a full state.
    for (const Control& c : kControls) {
        const auto at = static_cast<std::size_t>(4 * c.slider);
        if ((carries ? c.rig : KeptByPresets(c)) && at + 4 <= kept.size() && at + 4 <= current.size())
            std::memcpy(kept.data() + at, current.data() + at, 4);
    }
    // What follows the state comes whole from one side: from the preset if it carries a record,
    // else from the instance.
    const std::vector<unsigned char>& cabinet = carries ? chunk : current;
    if (cabinet.size() > presets::kStateBytes)
        kept.insert(kept.end(), cabinet.begin() + presets::kStateBytes, cabinet.end());
    return kept;
}

// A preset saved when the plug-in had fewer parameters sets those it holds;
// the ones added since keep their values. More than the plug-in has is no
// preset of it.
void CheckParamCount(const AEffect& effect, std::size_t count) {
    if (count > static_cast<std::size_t>(effect.numParams)) {
        throw Failure("the preset holds " + std::to_string(count) + " parameters, the plug-in has " +
                      std::to_string(effect.numParams));
    }
}

}  // namespace

void ApplyPreset(host::PluginInstance& plugin, const PresetFile& preset) {
    const AEffect& effect = *plugin.Effect();
    // The ID and chunk support are checked before the first change to the instance, so a refusal
    // here leaves it as it was.
    if (preset.fxID != effect.uniqueID)
        throw Failure("preset is for another plug-in (ID " + FourChars(preset.fxID) + ")");
    if (preset.opaque && !(effect.flags & effFlagsProgramChunks))
        throw Failure("the preset holds a chunk, but the plug-in keeps no chunks");
    CheckStateChunk(plugin, preset);
    if (preset.kind == PresetFile::Kind::Program) {
        if (preset.opaque) {
            plugin.SetChunk(KeepingTheRig(plugin, preset.chunk, true), true);
        } else {
            CheckParamCount(effect, preset.params.size());
            SetAll(plugin, preset.params);
        }
        // Named after the state is loaded, so the preset's name field has the last word over a
        // name the load may have set.
        SetProgramName(plugin, preset.name);
        return;
    }
    if (preset.opaque) {
        plugin.SetChunk(KeepingTheRig(plugin, preset.chunk, false), false);
    } else {
        // A plug-in that reports no programs counts as having one.
        if (preset.programs.size() > static_cast<std::size_t>(std::max(effect.numPrograms, 1)))
            throw Failure("the preset holds " + std::to_string(preset.programs.size()) + " programs, the plug-in has " +
                          std::to_string(effect.numPrograms));
        for (std::size_t i = 0; i < preset.programs.size(); ++i) {
            CheckParamCount(effect, preset.programs[i].params.size());
            plugin.Dispatch(effSetProgram, 0, static_cast<VstIntPtr>(i));
            SetAll(plugin, preset.programs[i].params);
            SetProgramName(plugin, preset.programs[i].name);
        }
    }
    // Selecting comes last because the loop above leaves the last program selected. An index out
    // of range falls back to 0: with 8 programs, 7 stands and 8 becomes 0.
    VstInt32 current = preset.currentProgram;
    if (current < 0 || current >= std::max(effect.numPrograms, 1)) current = 0;
    plugin.Dispatch(effSetProgram, 0, current);
}

void ApplySettings(host::PluginInstance& plugin, const Settings& settings) {
    if (settings.preset) ApplyPreset(plugin, *settings.preset);
    if (settings.cabinet) ApplyCabinet(plugin, *settings.cabinet);
    if (settings.programName) SetProgramName(plugin, *settings.programName);
    // Single parameters come last so that they override the preset and the cabinet; where an index
    // occurs twice, the later value stands.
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
        preset.name = plugin.Text(effGetProgramName, 0, '\0');
        if (preset.opaque)
            preset.chunk = plugin.GetChunk(true);
        else
            preset.params = GetAll(plugin);
        return preset;
    }
    preset.version = 2;
    preset.numPrograms = std::max(effect.numPrograms, 1);
    // Remembered before the loop below moves the selection, and selected again after it.
    preset.currentProgram = static_cast<VstInt32>(plugin.Dispatch(effGetProgram));
    if (preset.opaque) {
        preset.chunk = plugin.GetChunk(false);
        return preset;
    }
    for (VstInt32 i = 0; i < preset.numPrograms; ++i) {
        plugin.Dispatch(effSetProgram, 0, i);
        preset.programs.push_back({plugin.Text(effGetProgramName, 0, '\0'), GetAll(plugin)});
    }
    plugin.Dispatch(effSetProgram, 0, preset.currentProgram);
    return preset;
}

void SetProgramName(host::PluginInstance& plugin, const std::string& name) {
    // The buffer starts zeroed and the copy leaves at least its last byte alone, so the text stays
    // terminated; std::string::copy adds no terminator itself.
    char text[kVstMaxProgNameLen] = {};
    name.copy(text, sizeof text - 1);
    plugin.Dispatch(effSetProgramName, 0, 0, text);
}

}  // namespace render
