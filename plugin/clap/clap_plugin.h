// Making a CLAP instance of the preamp.
#pragma once

#include "platform/clap/clap.h"

// The preamp's CLAP id: stable, so projects and preset indexes find it.
inline constexpr char kClapPluginId[] = "ostrik.brumhold.preamp";

// [main thread] A new instance for the host, with its preamp made and
// opened; null when none could be made. The host calls init() next.
const clap_plugin_t* CreateClapPlugin(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor);
