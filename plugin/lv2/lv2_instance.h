// One LV2 instance: the embedded preamp, the host's port buffers, what
// was last applied from each control port, and the cabinet file's messages.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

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
    LV2_URID pathType = 0;
    LV2_URID cabinetFile = 0;  // the parameter, and the state's key for its path

    // The cabinet file (lv2_cabinet_file.cpp). The host sets it with a
    // patch:Set on the input port; the file loads in the host's worker
    // thread, never on the audio thread.
    struct Uris {
        LV2_URID sequence = 0, object = 0, urid = 0, patchSet = 0, patchGet = 0, patchProperty = 0, patchValue = 0,
                 logError = 0;
    } uris;
    const LV2_Worker_Schedule* schedule = nullptr;  // null: the host has no worker, a patch:Set is ignored
    const LV2_Log_Log* log = nullptr;
    LV2_Atom_Forge forge{};
    const LV2_Atom_Sequence* eventsIn = nullptr;
    LV2_Atom_Sequence* eventsOut = nullptr;
    // [audio thread, and a restore, which runs alone] The path the host is
    // told about (the file the user IR came from; empty for none), and
    // whether to tell it on the next run().
    std::array<char, lv2port::kMaxPathBytes + 1> shownPath{};
    std::uint32_t shownSize = 0;
    std::atomic<bool> announcePath{false};
    // [worker and state threads] The same path, for a save.
    std::mutex pathMutex;
    std::string path;
};

// [audio thread] Applies the control ports whose values changed since they
// were last applied, unless a state save is applying them just now (the
// next run() does then). Never waits.
void ApplyPortsUnlessBusy(Lv2Instance& instance) noexcept;
// [any thread but the audio thread] The same, waiting for a run() that is
// applying them to finish first.
void ApplyPorts(Lv2Instance& instance) noexcept;

// The state interface (save and restore through the VST chunk, the cabinet
// file's path beside it).
const void* Lv2StateInterface();

// The cabinet file (lv2_cabinet_file.cpp). [instantiate] Takes the host's
// worker and log, and the URIs, from the features.
void InitCabinetFile(Lv2Instance& instance, const LV2_URID_Map* map, const LV2_Feature* const* features) noexcept;
// [audio thread] Reads the patch messages of the input port and writes the
// notifications of the output port, once per run().
void RunCabinetFile(Lv2Instance& instance) noexcept;
// The worker interface.
const void* Lv2WorkerInterface();
// [non-real-time thread] Loads the file as the user IR and makes it the path
// shown and saved; false, with the reason logged through the host and
// everything as it was, when it is refused.
bool LoadCabinetFile(Lv2Instance& instance, const std::string& path) noexcept;
// [restore] The path the host is told about on the next run().
void ShowCabinetPath(Lv2Instance& instance, const std::string& path) noexcept;
// [any thread but the audio thread] The path saved with the state.
std::string SavedCabinetPath(Lv2Instance& instance);
