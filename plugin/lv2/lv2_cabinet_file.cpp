// The cabinet file as an LV2 patch parameter: a host sets it with a
// patch:Set (patch:property the parameter, patch:value an atom:Path) on the
// input port, and reads it with a patch:Get. The audio thread hands the
// path to the host's worker; the work, in a thread of the host's that is no
// real-time one, loads the file as the user IR (which the Cabinet port's
// User choice plays: the host owns that port, so the plug-in leaves it as
// it is) and answers; the answer, back on the audio thread, makes it the
// path shown, told to the host with a patch:Set on the output port. A
// refused file is logged by the work and changes nothing: the host is told
// the path still in force.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include "effect/zandrel_effect.h"
#include "plugin/lv2/lv2_instance.h"

namespace {

// What the audio thread asks of the work: a path to load (its bytes follow
// the header, without a nul), or a path the audio thread refused for its
// length, for the work to log.
enum class Request : std::uint32_t { kLoad = 1, kTooLong = 2 };
// The work's answer: loaded (the path follows) or refused.
enum class Answer : std::uint32_t { kLoaded = 1, kRefused = 2 };

struct Message {
    std::uint32_t kind;
    char path[lv2port::kMaxPathBytes];
};
constexpr std::uint32_t kHeaderBytes = offsetof(Message, path);

// [any thread but the audio thread] One line through the host's log.
void Log(const Lv2Instance& instance, const std::string& line) {
    if (instance.log && instance.log->printf && instance.uris.logError)
        instance.log->printf(instance.log->handle, instance.uris.logError, "Brumhold: %s\n", line.c_str());
}

// [audio thread] Writes a patch:Set of the path shown to the output port;
// nothing without one, or where the port has no room.
void Announce(Lv2Instance& instance) noexcept {
    if (instance.shownSize == 0) return;
    LV2_Atom_Forge& forge = instance.forge;
    const auto& u = instance.uris;
    if (!lv2_atom_forge_frame_time(&forge, 0)) return;
    LV2_Atom_Forge_Frame frame;
    if (!lv2_atom_forge_object(&forge, &frame, 0, u.patchSet)) return;
    lv2_atom_forge_key(&forge, u.patchProperty);
    lv2_atom_forge_urid(&forge, instance.cabinetFile);
    lv2_atom_forge_key(&forge, u.patchValue);
    lv2_atom_forge_path(&forge, instance.shownPath.data(), instance.shownSize);
    lv2_atom_forge_pop(&forge, &frame);
}

// [audio thread] A patch:Set of the parameter goes to the work; a patch:Get
// of it (or of every parameter) is answered at once.
void Receive(Lv2Instance& instance, const LV2_Atom_Object& message) noexcept {
    const auto& u = instance.uris;
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(&message, u.patchProperty, &property, u.patchValue, &value, 0);
    const bool ours = property && property->type == u.urid &&
                      reinterpret_cast<const LV2_Atom_URID*>(property)->body == instance.cabinetFile;
    if (message.body.otype == u.patchGet) {
        if (!property || ours) Announce(instance);
        return;
    }
    if (message.body.otype != u.patchSet || !ours || !value || value->type != instance.pathType) return;
    if (!instance.schedule || !instance.schedule->schedule_work) return;
    // The atom's body is the path and its nul (a host may leave the nul out).
    const char* text = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
    const std::uint32_t size = static_cast<std::uint32_t>(strnlen(text, value->size));
    if (size == 0) return;
    Message request;
    if (size > lv2port::kMaxPathBytes) {
        request.kind = static_cast<std::uint32_t>(Request::kTooLong);
        instance.schedule->schedule_work(instance.schedule->handle, kHeaderBytes, &request);
        return;
    }
    request.kind = static_cast<std::uint32_t>(Request::kLoad);
    std::memcpy(request.path, text, size);
    instance.schedule->schedule_work(instance.schedule->handle, kHeaderBytes + size, &request);
}

// [worker thread] Loads a file the audio thread asked for. Nothing thrown
// leaves: a failure to log or to make the path's text is a refusal.
LV2_Worker_Status Work(LV2_Handle handle, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle target,
                       std::uint32_t size, const void* data) {
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    if (size < kHeaderBytes || size > sizeof(Message) || !data) return LV2_WORKER_ERR_UNKNOWN;
    Message request;
    std::memcpy(&request, data, size);
    Message answer{static_cast<std::uint32_t>(Answer::kRefused), {}};
    std::uint32_t answerSize = kHeaderBytes;
    if (request.kind == static_cast<std::uint32_t>(Request::kTooLong)) {
        try {
            Log(instance, "a cabinet file's path longer than " + std::to_string(lv2port::kMaxPathBytes) +
                              " bytes is refused");
        } catch (...) {
        }
    } else if (request.kind == static_cast<std::uint32_t>(Request::kLoad)) {
        const std::uint32_t pathSize = size - kHeaderBytes;
        bool loaded = false;
        try {
            loaded = LoadCabinetFile(instance, std::string(request.path, pathSize));
        } catch (...) {
        }
        if (loaded) {
            answer.kind = static_cast<std::uint32_t>(Answer::kLoaded);
            std::memcpy(answer.path, request.path, pathSize);
            answerSize += pathSize;
        }
    } else {
        return LV2_WORKER_ERR_UNKNOWN;
    }
    return respond ? respond(target, answerSize, &answer) : LV2_WORKER_SUCCESS;
}

// [audio thread] The work's answer: a loaded file's path is shown from now
// on; either way the host hears the path in force.
LV2_Worker_Status WorkResponse(LV2_Handle handle, std::uint32_t size, const void* data) {
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    if (size < kHeaderBytes || size > sizeof(Message) || !data) return LV2_WORKER_ERR_UNKNOWN;
    std::uint32_t kind = 0;
    std::memcpy(&kind, data, sizeof kind);
    if (kind == static_cast<std::uint32_t>(Answer::kLoaded)) {
        instance.shownSize = size - kHeaderBytes;
        std::memcpy(instance.shownPath.data(), static_cast<const char*>(data) + kHeaderBytes, instance.shownSize);
        instance.shownPath[instance.shownSize] = '\0';
    }
    // Written by the next run(), whose output buffer the host has made ready.
    instance.announcePath.store(true, std::memory_order_relaxed);
    return LV2_WORKER_SUCCESS;
}

const LV2_Worker_Interface kWorkerInterface = {Work, WorkResponse, nullptr};

}  // namespace

void InitCabinetFile(Lv2Instance& instance, const LV2_URID_Map* map, const LV2_Feature* const* features) noexcept {
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        if (!(*f)->URI) continue;
        if (std::strcmp((*f)->URI, LV2_WORKER__schedule) == 0)
            instance.schedule = static_cast<const LV2_Worker_Schedule*>((*f)->data);
        else if (std::strcmp((*f)->URI, LV2_LOG__log) == 0)
            instance.log = static_cast<const LV2_Log_Log*>((*f)->data);
    }
    if (!map || !map->map) return;
    auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    instance.pathType = id(LV2_ATOM__Path);
    instance.cabinetFile = id(lv2port::kCabinetFileUri);
    instance.uris = {id(LV2_ATOM__Sequence), id(LV2_ATOM__Object), id(LV2_ATOM__URID),
                     id(LV2_PATCH__Set),     id(LV2_PATCH__Get),   id(LV2_PATCH__property),
                     id(LV2_PATCH__value),   id(LV2_LOG__Error)};
    lv2_atom_forge_init(&instance.forge, const_cast<LV2_URID_Map*>(map));
}

void RunCabinetFile(Lv2Instance& instance) noexcept {
    LV2_Atom_Sequence* out = instance.eventsOut;
    if (!instance.cabinetFile) {
        // No URI map, so no messages: an empty sequence where there is room.
        if (out && out->atom.size >= sizeof(LV2_Atom_Sequence_Body)) out->atom.size = sizeof(LV2_Atom_Sequence_Body);
        return;
    }
    // The host gives the output buffer's capacity as its atom's size; with
    // no buffer (or no room) the forge writes nothing.
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_set_buffer(&instance.forge, reinterpret_cast<std::uint8_t*>(out),
                              out ? out->atom.size + sizeof(LV2_Atom) : 0);
    const bool writing = out && lv2_atom_forge_sequence_head(&instance.forge, &sequence, 0) != 0;
    if (instance.announcePath.exchange(false, std::memory_order_relaxed)) Announce(instance);
    const LV2_Atom_Sequence* in = instance.eventsIn;
    if (in && in->atom.type == instance.uris.sequence) {
        LV2_ATOM_SEQUENCE_FOREACH (in, event) {
            if (event->body.type == instance.uris.object)
                Receive(instance, *reinterpret_cast<const LV2_Atom_Object*>(&event->body));
        }
    }
    if (writing) lv2_atom_forge_pop(&instance.forge, &sequence);
}

const void* Lv2WorkerInterface() { return &kWorkerInterface; }

bool LoadCabinetFile(Lv2Instance& instance, const std::string& path) noexcept {
    std::string reason;
    try {
        if (instance.effect.effect() && instance.effect.effect()->load_cabinet_file(path, reason)) {
            const std::lock_guard<std::mutex> lock(instance.pathMutex);
            instance.path = path;
            return true;
        }
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "it could not be loaded";
    }
    try {
        Log(instance, "the cabinet file " + path + " is refused: " + reason);
    } catch (...) {
    }
    return false;
}

void ShowCabinetPath(Lv2Instance& instance, const std::string& path) noexcept {
    const std::uint32_t size = static_cast<std::uint32_t>(std::min<std::size_t>(path.size(), lv2port::kMaxPathBytes));
    std::memcpy(instance.shownPath.data(), path.data(), size);
    instance.shownPath[size] = '\0';
    instance.shownSize = size;
    instance.announcePath.store(true, std::memory_order_relaxed);
}

std::string SavedCabinetPath(Lv2Instance& instance) {
    const std::lock_guard<std::mutex> lock(instance.pathMutex);
    return instance.path;
}
