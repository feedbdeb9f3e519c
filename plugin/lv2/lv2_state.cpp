// The LV2 state: one property holding the bytes of the VST chunk, so a state
// saved by either format restores in the other.
#include <cstring>

#include <lv2/state/state.h>

#include "plugin/lv2/lv2_instance.h"
#include "plugin/saved_state.h"

namespace {

// The preamp's state begins with this marker.
constexpr float kStateMarker = -1000.0f;

LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, std::uint32_t,
                      const LV2_Feature* const*) {
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    if (!store) return LV2_STATE_ERR_UNKNOWN;
    if (!instance.stateKey || !instance.chunkType) return LV2_STATE_ERR_NO_FEATURE;
    // The host's ports hold the values it shows and saves beside the state;
    // one it changed since the last run() has not reached the preamp yet
    // (a save right after the change, or while the plug-in is bypassed).
    ApplyPorts(instance);
    void* data = nullptr;
    const VstIntPtr size = Dispatch(instance.effect, effGetChunk, 0, 0, &data);
    if (size <= 0 || !data) return LV2_STATE_ERR_UNKNOWN;
    return store(state, instance.stateKey, data, static_cast<std::size_t>(size), instance.chunkType,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

// Refuses, with the effect untouched, without the host's URI map, or a property of another type or size or
// one that is no state of the preamp. A VST 3 state's tail after the chunk is ignored (plugin/saved_state.h).
LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                         std::uint32_t, const LV2_Feature* const*) {
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    if (!retrieve) return LV2_STATE_ERR_UNKNOWN;
    if (!instance.stateKey || !instance.chunkType) return LV2_STATE_ERR_NO_FEATURE;
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* data = retrieve(state, instance.stateKey, &size, &type, &flags);
    if (!data) return LV2_STATE_ERR_NO_PROPERTY;
    // The size the effect's own state has now.
    void* current = nullptr;
    const VstIntPtr expected = Dispatch(instance.effect, effGetChunk, 0, 0, &current);
    if (type != instance.chunkType || expected <= 0 ||
        !saved_state::ChunkAloneOrWithTail(static_cast<const unsigned char*>(data), size,
                                           static_cast<std::size_t>(expected)))
        return LV2_STATE_ERR_BAD_TYPE;
    float marker = 0.0f;
    std::memcpy(&marker, data, sizeof marker);
    if (marker != kStateMarker) return LV2_STATE_ERR_BAD_TYPE;
    // The chunk is only read.
    Dispatch(instance.effect, effSetChunk, 0, expected, const_cast<void*>(data));
    instance.adoptPorts.store(true, std::memory_order_release);
    return LV2_STATE_SUCCESS;
}

const LV2_State_Interface kStateInterface = {Save, Restore};

}  // namespace

const void* Lv2StateInterface() { return &kStateInterface; }
