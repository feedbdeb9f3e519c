// The LV2 state: one property holding the bytes of the VST chunk and the
// cabinet record after it (a user IR of up to 2 s at 768 kHz, about 12 MB),
// so a state saved by either format restores in the other.
#include <span>

#include <lv2/state/state.h>

#include "plugin/lv2/lv2_instance.h"

namespace {

LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, std::uint32_t,
                      const LV2_Feature* const*) {
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    if (!store) return LV2_STATE_ERR_UNKNOWN;
    if (!instance.stateKey || !instance.chunkType) return LV2_STATE_ERR_NO_FEATURE;
    // The host's ports hold the values it shows and saves beside the state;
    // one it changed since the last run() has not reached the preamp yet
    // (a save right after the change, or while the plug-in is bypassed).
    ApplyPorts(instance);
    const std::span<const unsigned char> chunk = instance.effect.Save();
    if (chunk.empty()) return LV2_STATE_ERR_UNKNOWN;
    return store(state, instance.stateKey, chunk.data(), chunk.size(), instance.chunkType,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

// Refuses, with the effect untouched, without the host's URI map, or a property of another type or size or
// one that is no state of the preamp. A VST 3 state's tail after the chunk and record is ignored (plugin/session/saved_state.h).
LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                         std::uint32_t, const LV2_Feature* const*) {
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    if (!retrieve) return LV2_STATE_ERR_UNKNOWN;
    if (!instance.stateKey || !instance.chunkType) return LV2_STATE_ERR_NO_FEATURE;
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* data = retrieve(state, instance.stateKey, &size, &type, &flags);
    if (!data) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != instance.chunkType || !instance.effect.Restore(static_cast<const unsigned char*>(data), size))
        return LV2_STATE_ERR_BAD_TYPE;
    instance.adoptPorts.store(true, std::memory_order_release);
    return LV2_STATE_SUCCESS;
}

const LV2_State_Interface kStateInterface = {Save, Restore};

}  // namespace

const void* Lv2StateInterface() { return &kStateInterface; }
