// What a preset holds, checked against the plug-in it is loaded into: a
// chunk that is no state of the plug-in at all, and settings outside a
// parameter's range or that are no numbers.
#pragma once

#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "programs/render/preset_file.h"

namespace render {

// Throws Failure when the plug-in's own chunks begin with the state marker
// (the preamp's runtime keeps its state as little-endian 32-bit floats after
// the marker -1000.0) and the preset's chunk does not.
void CheckStateChunk(host::PluginInstance& plugin, const PresetFile& preset);

// One line per doubtful setting of an instance the preset was just applied
// to: parameters outside 0..1 (as the plug-in reports them) and chunk values
// that are no finite number (which the plug-in ignores).
std::vector<std::string> PresetWarnings(host::PluginInstance& plugin, const PresetFile& preset);

}  // namespace render
