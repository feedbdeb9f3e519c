// One LV2 instance: the embedded preamp, the host's port buffers and what
// was last applied from each control port.
#pragma once

#include <atomic>
#include <cstdint>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include "plugin/lv2/embedded_effect.h"
#include "plugin/lv2/lv2_ports.h"

struct Lv2Instance {
    EmbeddedEffect effect;
    const float* inputs[2] = {};
    float* outputs[2] = {};
    const float* controls[lv2port::kControlCount] = {};
    float* latency = nullptr;
    // The control value (clamped to its range) last applied to each host
    // parameter; a port acts only when its value differs from this.
    double applied[lv2port::kControlCount] = {};
    // Set by a state restore: the next run() takes the ports' values as
    // applied without applying them, so values the host held from before the
    // restore do not undo it; a port acts again once the host changes it.
    std::atomic<bool> adoptPorts{false};
    LV2_URID stateKey = 0;  // 0 without the host's URI map
    LV2_URID chunkType = 0;
};

// The state interface (save and restore through the VST chunk).
const void* Lv2StateInterface();
