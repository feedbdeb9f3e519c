// The LV2 entry point: one descriptor whose instances drive the preamp
// through the VST module's wrapper, so both formats run the same object the
// same way. A control port value is a host parameter set.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

#include <lv2/state/state.h>

#include "effect/controls.h"
#include "plugin/lv2/lv2_instance.h"

namespace {

Lv2Instance* InstanceOf(LV2_Handle handle) { return static_cast<Lv2Instance*>(handle); }

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    if (!std::isfinite(rate) || rate <= 0.0) return nullptr;
    const LV2_URID_Map* map = nullptr;
    for (const LV2_Feature* const* f = features; f && *f; ++f)
        if ((*f)->URI && std::strcmp((*f)->URI, LV2_URID__map) == 0) map = static_cast<const LV2_URID_Map*>((*f)->data);
    auto* instance = new (std::nothrow) Lv2Instance();
    if (!instance) return nullptr;
    if (!instance->effect.Open(PreampSession::QuietHost, nullptr, static_cast<float>(rate),
                               PreampSession::kNominalBlock)) {
        delete instance;
        return nullptr;
    }
    // Without the host's URI map there is no state to save or restore.
    if (map && map->map) {
        instance->stateKey = map->map(map->handle, lv2port::kStateKeyUri);
        instance->chunkType = map->map(map->handle, lv2port::kChunkTypeUri);
    }
    InitCabinetFile(*instance, map, features);
    for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i) instance->applied[i] = kControls[i].default_value;
    return instance;
}

void ConnectPort(LV2_Handle handle, std::uint32_t port, void* data) {
    Lv2Instance* instance = InstanceOf(handle);
    if (port == lv2port::kInLeft || port == lv2port::kInRight) {
        instance->inputs[port - lv2port::kInLeft] = static_cast<const float*>(data);
    } else if (port == lv2port::kOutLeft || port == lv2port::kOutRight) {
        instance->outputs[port - lv2port::kOutLeft] = static_cast<float*>(data);
    } else if (lv2port::IsControlPort(port)) {
        instance->controls[lv2port::ControlIndex(port)].store(static_cast<const float*>(data),
                                                              std::memory_order_relaxed);
    } else if (port == lv2port::kLatency) {
        instance->latency = static_cast<float*>(data);
    } else if (port == lv2port::kEventsIn) {
        instance->eventsIn = static_cast<const LV2_Atom_Sequence*>(data);
    } else if (port == lv2port::kEventsOut) {
        instance->eventsOut = static_cast<LV2_Atom_Sequence*>(data);
    }
}

// The VST resume: the initialisation section, then the slider section.
void Activate(LV2_Handle handle) { InstanceOf(handle)->effect.Activate(); }

void Deactivate(LV2_Handle handle) { InstanceOf(handle)->effect.Deactivate(); }

// The port's value clamped to the control's range; false for a missing port
// or a value that is no finite number (ignored, as the VST module ignores it).
bool PortValue(const Lv2Instance& instance, std::uint32_t i, double& value) {
    const float* port = instance.controls[i].load(std::memory_order_relaxed);
    if (!port) return false;
    const double read = static_cast<double>(*port);
    if (!std::isfinite(read)) return false;
    value = std::clamp(read, kControls[i].minimum, kControls[i].maximum);
    return true;
}

// Each control whose value changed since it was last applied sets its host
// parameter: mapped onto 0..1, then snapped and applied by the runtime,
// which runs the slider section. The caller holds applyingPorts.
void ApplyControls(Lv2Instance& instance) noexcept {
    const bool adopt = instance.adoptPorts.exchange(false, std::memory_order_acq_rel);
    for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i) {
        double value = 0.0;
        if (!PortValue(instance, i, value) || value == instance.applied[i]) continue;
        instance.applied[i] = value;
        if (adopt) continue;
        instance.effect.SetPlain(static_cast<std::int32_t>(i), value);
    }
}

void Run(LV2_Handle handle, std::uint32_t frames) {
    Lv2Instance& instance = *InstanceOf(handle);
    RunCabinetFile(instance);
    ApplyPortsUnlessBusy(instance);
    constexpr std::uint32_t kMostFrames = std::numeric_limits<VstInt32>::max();
    float* inputs[2] = {const_cast<float*>(instance.inputs[0]), const_cast<float*>(instance.inputs[1])};
    // The preamp reads each run of frames before writing it, so the host may
    // hand the same buffers in and out.
    instance.effect.Process(inputs, instance.outputs, static_cast<VstInt32>(std::min(frames, kMostFrames)));
    if (instance.latency)
        *instance.latency = static_cast<float>(instance.effect.Latency());
}

void Cleanup(LV2_Handle handle) {
    Lv2Instance* instance = InstanceOf(handle);
    delete instance;  // closes the preamp
}

const void* ExtensionData(const char* uri) {
    if (!uri) return nullptr;
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return Lv2StateInterface();
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) return Lv2WorkerInterface();
    return nullptr;
}

const LV2_Descriptor kDescriptor = {lv2port::kPluginUri, Instantiate, ConnectPort, Activate,
                                    Run,                 Deactivate,  Cleanup,     ExtensionData};

}  // namespace

void ApplyPortsUnlessBusy(Lv2Instance& instance) noexcept {
    if (instance.applyingPorts.test_and_set(std::memory_order_acquire)) return;
    ApplyControls(instance);
    instance.applyingPorts.clear(std::memory_order_release);
}

void ApplyPorts(Lv2Instance& instance) noexcept {
    while (instance.applyingPorts.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    ApplyControls(instance);
    instance.applyingPorts.clear(std::memory_order_release);
}

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
