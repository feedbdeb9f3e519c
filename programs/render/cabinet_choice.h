// --cabinet NAME|FILE: one of the preamp's built-in cabinets by the name its
// Cabinet parameter shows (or Off), else an impulse-response file. A name is
// a parameter setting; a file is read here and goes into the preamp through
// its chunk (the chunk with the record that carries the player's IR after
// it), then Cabinet is set to User.
#pragma once

#include <string>
#include <vector>

#include "host/plugin_instance.h"

namespace render {

struct CabinetSetting {
    std::string shown;                  // the built-in's name, or the IR file's name
    VstInt32 index = 0;                 // the Cabinet parameter
    float value = 0.0f;                 // its normalised value
    std::vector<unsigned char> record;  // the IR's record for the chunk; empty for a built-in
};

// Whether the argument names a built-in cabinet or Off (case ignored)
// rather than a file.
bool NamesBuiltinCabinet(const std::string& argument);

// Reads what the argument names and sets it on the instance. notes gets
// what loading a file changed, one line each. Throws UsageError when the
// plug-in has no cabinet, FileRefused naming the file and why it cannot be
// used.
CabinetSetting ChooseCabinet(host::PluginInstance& plugin, const std::string& argument,
                             std::vector<std::string>& notes);

// Sets a chosen cabinet on another instance (every worker's), after its
// preset. Throws Failure when the plug-in does not take the IR.
void ApplyCabinet(host::PluginInstance& plugin, const CabinetSetting& cabinet);

// The cabinet the instance plays, for --info: the Cabinet parameter as shown,
// with the IR's name when it is the player's own; empty for a plug-in
// without one.
std::string DescribeCabinet(host::PluginInstance& plugin);

}  // namespace render
