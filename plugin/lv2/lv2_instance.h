// One LV2 instance: the embedded preamp, the host's port buffers and what
// was last applied from each control port.
#pragma once

#include <atomic>
#include <cstdint>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include "plugin/lv2/lv2_ports.h"
#include "plugin/session/preamp_session.h"

struct Lv2Instance {
    PreampSession effect;
    const float* inputs[2] = {};
    float* outputs[2] = {};
    // Read by a state save too, which may run beside connect_port().
    std::atomic<const float*> controls[lv2port::kControlCount] = {};
    float* latency = nullptr;
    // The control value (clamped to its range) last applied to each host
    // parameter; a port acts only when its value differs from this.
    double applied[lv2port::kControlCount] = {};
    // Set by a state restore: the next run() takes the ports' values as
    // applied without applying them, so values the host held from before the
    // restore do not undo it; a port acts again once the host changes it.
    std::atomic<bool> adoptPorts{false};
    // Held by whoever applies the control ports (run(), or a state save that
    // brings the ports' values into the state): they are applied by one
    // thread at a time, and applied holds what was last applied.
    std::atomic_flag applyingPorts;
    LV2_URID stateKey = 0;  // 0 without the host's URI map
    LV2_URID chunkType = 0;
};

// [audio thread] Applies the control ports whose values changed since they
// were last applied, unless a state save is applying them just now (the
// next run() does then). Never waits.
void ApplyPortsUnlessBusy(Lv2Instance& instance) noexcept;
// [any thread but the audio thread] The same, waiting for a run() that is
// applying them to finish first.
void ApplyPorts(Lv2Instance& instance) noexcept;

// The state interface (save and restore through the VST chunk).
const void* Lv2StateInterface();
