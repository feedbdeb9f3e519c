// --info: the module's identity, its capabilities and every parameter.
#pragma once

#include <string>

#include "host/plugin_instance.h"

namespace render {

// Prints to stdout; latency is what the running instance reported.
void PrintInfo(host::PluginInstance& plugin, const std::string& modulePath, int latency);

}  // namespace render
