// -p NAME=VALUE: finding the parameter by name (or by one of the tool's
// aliases for a listed name) or by index, and turning the value into the
// normalised number the plug-in takes. A plain number is the normalised
// value itself; anything else (or text after '@') is a value as the plug-in
// displays it, found by searching 0..1.
#pragma once

#include <string>
#include <utility>

#include "host/plugin_instance.h"

namespace render {

// The parameter's index and normalised value. The instance is left with the
// parameter set to that value. Throws UsageError naming the setting.
std::pair<VstInt32, float> ResolveParam(host::PluginInstance& plugin, const std::string& setting);

}  // namespace render
