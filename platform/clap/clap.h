// The CLAP 1.x interface as the plug-in and its tests see it: Debian's copy
// of the C headers (dpf-source, /usr/share/dpf/distrho/src/clap), which
// declares the core and most extensions, and our own declarations of what
// that copy leaves out.
#pragma once

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>

#include "platform/clap/posix_fd_support.h"
#include "platform/clap/presets.h"

// A parameter whose values are a list of names (CLAP 1.2; older hosts
// ignore the bit). Always given together with CLAP_PARAM_IS_STEPPED.
inline constexpr clap_param_info_flags kClapParamIsEnum = 1u << 16;
