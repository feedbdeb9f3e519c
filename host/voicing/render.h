// A phrase through the built module as a host re-amps a take: a new
// instance, the preset's state restored as a program chunk, then the
// phrase in blocks, mono into every input, with the plug-in's latency
// trimmed so the output lines up with the input.
#pragma once

#include <string>
#include <vector>

#include "host/vst_module.h"
#include "presets/preset_codec.h"

namespace voicing {

// The left output; false with a reason when the module makes no instance
// or takes no audio.
bool Render(host::EntryProc entry, const presets::State& state, const std::vector<float>& input, double rate,
            std::vector<float>& output, std::string& error);

}  // namespace voicing
