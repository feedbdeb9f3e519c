// The LV2 state: one property holding the bytes of the VST chunk and the
// cabinet record after it (a user IR of up to 2 s at 768 kHz, about 12 MB),
// so a state saved by either format restores in the other, and beside it
// the path of the user cabinet's file where there is one (through the
// host's state:mapPath when it gives one, so the host can keep the file
// with the session).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include <lv2/state/state.h>

#include "effect/zandrel_effect.h"
#include "plugin/lv2/lv2_instance.h"

namespace {

template <typename Feature>
const Feature* Find(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* f = features; f && *f; ++f)
        if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return static_cast<const Feature*>((*f)->data);
    return nullptr;
}

// A path the host's mapPath made: freed through its freePath where given,
// else with free() as the host allocated it.
struct MappedPath {
    char* text = nullptr;
    const LV2_State_Free_Path* freePath = nullptr;
    ~MappedPath() {
        if (!text) return;
        if (freePath && freePath->free_path) freePath->free_path(freePath->handle, text);
        else std::free(text);
    }
};

// The path as the state holds it (abstract) or as the plug-in uses it
// (absolute); as it is without the host's mapPath.
std::string MapPath(const std::string& path, bool toAbstract, const LV2_Feature* const* features) {
    const auto* map = Find<LV2_State_Map_Path>(features, LV2_STATE__mapPath);
    if (!map || !(toAbstract ? map->abstract_path : map->absolute_path)) return path;
    MappedPath mapped{toAbstract ? map->abstract_path(map->handle, path.c_str())
                                 : map->absolute_path(map->handle, path.c_str()),
                      Find<LV2_State_Free_Path>(features, LV2_STATE__freePath)};
    return mapped.text ? std::string(mapped.text) : std::string();
}

LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, std::uint32_t,
                      const LV2_Feature* const* features) {
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    if (!store) return LV2_STATE_ERR_UNKNOWN;
    if (!instance.stateKey || !instance.chunkType) return LV2_STATE_ERR_NO_FEATURE;
    // The host's ports hold the values it shows and saves beside the state;
    // one it changed since the last run() has not reached the preamp yet
    // (a save right after the change, or while the plug-in is bypassed).
    ApplyPorts(instance);
    const std::span<const unsigned char> chunk = instance.effect.Save();
    if (chunk.empty()) return LV2_STATE_ERR_UNKNOWN;
    const LV2_State_Status status = store(state, instance.stateKey, chunk.data(), chunk.size(), instance.chunkType,
                                          LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    if (status != LV2_STATE_SUCCESS) return status;
    try {
        const std::string path = SavedCabinetPath(instance);
        if (path.empty()) return LV2_STATE_SUCCESS;
        const std::string saved = MapPath(path, true, features);
        if (saved.empty()) return LV2_STATE_SUCCESS;
        return store(state, instance.cabinetFile, saved.c_str(), saved.size() + 1, instance.pathType,
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

// The cabinet file's path of a restored state: shown and saved again, and
// loaded unless the chunk brought the IR's samples (then they play, whether
// the file is still there or not). A file that cannot be loaded is logged
// and leaves the IR as it was; its path stays, so a session saved again
// still names it. A state without a path leaves the file and the IR as
// they are, as a preset leaves the cabinet.
void RestorePath(Lv2Instance& instance, const std::shared_ptr<const cabinet::UserImpulse>& before,
                 LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, const LV2_Feature* const* features) {
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const auto* data = static_cast<const char*>(retrieve(state, instance.cabinetFile, &size, &type, &flags));
    if (!data || type != instance.pathType || size == 0) return;
    const std::string path = MapPath(std::string(data, strnlen(data, size)), false, features);
    if (path.empty() || path.size() > lv2port::kMaxPathBytes) return;
    const auto after = instance.effect.effect()->cabinet_stage.UserImpulseInUse();
    const bool samplesRestored = after && after != before;
    if (samplesRestored || !LoadCabinetFile(instance, path)) {
        const std::lock_guard<std::mutex> lock(instance.pathMutex);
        instance.path = path;
    }
    ShowCabinetPath(instance, path);
}

// Refuses, with the effect untouched, without the host's URI map, or a property of another type or size or
// one that is no state of the preamp. A VST 3 state's tail after the chunk and record is ignored (plugin/session/saved_state.h).
LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                         std::uint32_t, const LV2_Feature* const* features) {
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    if (!retrieve) return LV2_STATE_ERR_UNKNOWN;
    if (!instance.stateKey || !instance.chunkType) return LV2_STATE_ERR_NO_FEATURE;
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* data = retrieve(state, instance.stateKey, &size, &type, &flags);
    if (!data) return LV2_STATE_ERR_NO_PROPERTY;
    if (!instance.effect.effect()) return LV2_STATE_ERR_UNKNOWN;
    const auto before = instance.effect.effect()->cabinet_stage.UserImpulseInUse();
    if (type != instance.chunkType || !instance.effect.Restore(static_cast<const unsigned char*>(data), size))
        return LV2_STATE_ERR_BAD_TYPE;
    instance.adoptPorts.store(true, std::memory_order_release);
    try {
        RestorePath(instance, before, retrieve, state, features);
    } catch (...) {
        // The chunk stands; the path is as it was.
    }
    return LV2_STATE_SUCCESS;
}

const LV2_State_Interface kStateInterface = {Save, Restore};

}  // namespace

const void* Lv2StateInterface() { return &kStateInterface; }
