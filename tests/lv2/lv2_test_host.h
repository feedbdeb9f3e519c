// A tiny LV2 host for the tests: loads the bundle's binary by path, makes
// one instance through lv2_descriptor with a URI map, a worker and a log of
// its own, holds a buffer for every port and calls the state interface with
// its own store and retrieve functions (and, where asked, a mapPath that
// keeps paths under a session folder relative to it). Control ports start
// at their defaults. Patch messages queued for the input port go with the
// next run(); the patch:Set notifications of the output port are kept. The
// worker's requests wait for RunWorker(), which does the work on a thread of
// its own as hosts do; its answers reach the plug-in after the next run()
// of a block, as hosts give them.
#pragma once

#include <dlfcn.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "effect/controls.h"
#include "plugin/lv2/lv2_ports.h"

namespace lv2test {

// A saved property as the host keeps it.
struct SavedProperty {
    std::vector<unsigned char> bytes;
    std::uint32_t type = 0;
    bool present = false;
};

class Lv2Plugin {
public:
    explicit Lv2Plugin(double rate = 48000.0) {
        library_ = dlopen(BRUMHOLD_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (!library_) return;
        auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library_, "lv2_descriptor"));
        descriptor_ = entry ? entry(0) : nullptr;
        if (!descriptor_) return;
        mapFeature_ = {LV2_URID__map, &map_};
        scheduleFeature_ = {LV2_WORKER__schedule, &schedule_};
        logFeature_ = {LV2_LOG__log, &log_};
        handle_ = descriptor_->instantiate(descriptor_, rate, "", features_.data());
        if (!handle_) return;
        for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i)
            controls[i] = static_cast<float>(kControls[i].default_value);
        for (std::uint32_t port = 0; port < lv2port::kPortCount; ++port) descriptor_->connect_port(handle_, port, PortData(port));
        descriptor_->activate(handle_);
    }
    ~Lv2Plugin() {
        if (handle_) {
            descriptor_->deactivate(handle_);
            descriptor_->cleanup(handle_);
        }
        if (library_) dlclose(library_);
    }
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    bool Ready() const { return handle_ != nullptr; }
    const LV2_Descriptor* Descriptor() const { return descriptor_; }

    // Runs the stereo input through in blocks; the output, interleaved as
    // left then right per frame.
    std::vector<float> Run(const std::vector<float>& left, const std::vector<float>& right, std::size_t block) {
        std::vector<float> out;
        for (std::size_t start = 0; start < left.size(); start += block) {
            const std::size_t n = std::min(block, left.size() - start);
            in_[0].assign(left.begin() + static_cast<long>(start), left.begin() + static_cast<long>(start + n));
            in_[1].assign(right.begin() + static_cast<long>(start), right.begin() + static_cast<long>(start + n));
            out_[0].assign(n, 0.0f);
            out_[1].assign(n, 0.0f);
            for (std::uint32_t port = 0; port < 4; ++port) descriptor_->connect_port(handle_, port, PortData(port));
            RunCycle(static_cast<std::uint32_t>(n));
            for (std::size_t i = 0; i < n; ++i) {
                out.push_back(out_[0][i]);
                out.push_back(out_[1][i]);
            }
        }
        return out;
    }

    // A run() of no frames, as hosts make to read the latency port.
    void RunNothing() { RunCycle(0); }

    // Patch messages for the next run(): a patch:Set of the cabinet file (as
    // an atom:Path, or as the value type given), a patch:Get of it (or of
    // every parameter).
    void SetCabinetFile(const std::string& path) { SetCabinetFile(path, Map(LV2_ATOM__Path)); }
    void SetCabinetFile(const std::string& path, LV2_URID type) {
        Forge([&](LV2_Atom_Forge& forge) {
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_object(&forge, &frame, 0, Map(LV2_PATCH__Set));
            lv2_atom_forge_key(&forge, Map(LV2_PATCH__property));
            lv2_atom_forge_urid(&forge, Map(lv2port::kCabinetFileUri));
            lv2_atom_forge_key(&forge, Map(LV2_PATCH__value));
            lv2_atom_forge_atom(&forge, static_cast<std::uint32_t>(path.size() + 1), type);
            lv2_atom_forge_write(&forge, path.c_str(), static_cast<std::uint32_t>(path.size() + 1));
            lv2_atom_forge_pop(&forge, &frame);
        });
    }
    void GetCabinetFile(bool everyParameter = false) {
        Forge([&](LV2_Atom_Forge& forge) {
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_object(&forge, &frame, 0, Map(LV2_PATCH__Get));
            if (!everyParameter) {
                lv2_atom_forge_key(&forge, Map(LV2_PATCH__property));
                lv2_atom_forge_urid(&forge, Map(lv2port::kCabinetFileUri));
            }
            lv2_atom_forge_pop(&forge, &frame);
        });
    }

    // Does the work the plug-in asked for since, on a thread of its own.
    void RunWorker() {
        std::thread worker([this] { DoWork(); });
        worker.join();
    }
    // [any thread] The same, for a worker thread of the test's own.
    void DoWork() {
        std::vector<std::vector<unsigned char>> requests;
        {
            const std::lock_guard<std::mutex> lock(workMutex_);
            requests.swap(requests_);
        }
        for (const auto& request : requests)
            Worker()->work(handle_, Respond, this, static_cast<std::uint32_t>(request.size()), request.data());
    }
    std::size_t RequestsWaiting() {
        const std::lock_guard<std::mutex> lock(workMutex_);
        return requests_.size();
    }
    std::size_t AnswersWaiting() {
        const std::lock_guard<std::mutex> lock(workMutex_);
        return responses_.size();
    }

    // The paths of the patch:Set notifications so far; empty for a value
    // that was no atom:Path.
    std::vector<std::string> notified;
    // The log's lines, each after its type ("error: ", "note: ", ...).
    std::vector<std::string> logged;

    const LV2_State_Interface* State() const {
        return static_cast<const LV2_State_Interface*>(descriptor_->extension_data(LV2_STATE__interface));
    }
    const LV2_Worker_Interface* Worker() const {
        return static_cast<const LV2_Worker_Interface*>(descriptor_->extension_data(LV2_WORKER__interface));
    }
    // The chunk alone.
    LV2_State_Status Save(SavedProperty& saved) {
        std::map<std::string, SavedProperty> all;
        LV2_State_Status status = Save(all);
        saved = all[lv2port::kStateKeyUri];
        return status;
    }
    LV2_State_Status Restore(const SavedProperty& property) {
        return Restore(std::map<std::string, SavedProperty>{{lv2port::kStateKeyUri, property}});
    }
    // Every property, by its key's URI.
    LV2_State_Status Save(std::map<std::string, SavedProperty>& saved) {
        properties_.clear();
        LV2_State_Status status = State()->save(handle_, Store, this, LV2_STATE_IS_POD, StateFeatures());
        saved = properties_;
        return status;
    }
    LV2_State_Status Restore(const std::map<std::string, SavedProperty>& saved) {
        properties_ = saved;
        return State()->restore(handle_, Retrieve, this, 0, StateFeatures());
    }
    // A session folder: paths under it are saved relative to it (state:mapPath,
    // state:freePath); empty for a host without those features.
    std::string sessionFolder;
    int pathsFreed = 0;

    LV2_URID Map(const char* uri) {
        const std::lock_guard<std::mutex> lock(mapMutex_);
        auto found = uris_.find(uri);
        if (found != uris_.end()) return found->second;
        const auto id = static_cast<LV2_URID>(uris_.size() + 1);
        uris_.emplace(uri, id);
        return id;
    }

    std::array<float, lv2port::kControlCount> controls{};
    float latency = -1.0f;

private:
    void* PortData(std::uint32_t port) {
        if (port < 2) return in_[port].data();
        if (port < 4) return out_[port - 2].data();
        if (port == lv2port::kLatency) return &latency;
        if (port == lv2port::kEventsIn) return eventsIn_.data();
        if (port == lv2port::kEventsOut) return eventsOut_.data();
        return &controls[lv2port::ControlIndex(port)];
    }

    // One run() with the queued messages in, the notifications read out,
    // then the worker's answers handed in.
    void RunCycle(std::uint32_t frames) {
        auto* in = reinterpret_cast<LV2_Atom_Sequence*>(eventsIn_.data());
        in->atom.type = Map(LV2_ATOM__Sequence);
        in->atom.size = static_cast<std::uint32_t>(sizeof(LV2_Atom_Sequence_Body) + pending_.size());
        in->body = {0, 0};
        if (!pending_.empty()) std::memcpy(in + 1, pending_.data(), pending_.size());
        pending_.clear();
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(eventsOut_.data());
        out->atom.type = 0;
        out->atom.size = static_cast<std::uint32_t>(eventsOut_.size() - sizeof(LV2_Atom));
        descriptor_->run(handle_, frames);
        if (out->atom.type == Map(LV2_ATOM__Sequence)) {
            LV2_ATOM_SEQUENCE_FOREACH (out, event) {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
                if (event->body.type != Map(LV2_ATOM__Object) || object->body.otype != Map(LV2_PATCH__Set)) continue;
                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get(object, Map(LV2_PATCH__property), &property, Map(LV2_PATCH__value), &value, 0);
                if (!property || reinterpret_cast<const LV2_Atom_URID*>(property)->body != Map(lv2port::kCabinetFileUri))
                    continue;
                notified.push_back(value && value->type == Map(LV2_ATOM__Path)
                                       ? std::string(static_cast<const char*>(LV2_ATOM_BODY_CONST(value)))
                                       : std::string());
            }
        }
        std::vector<std::vector<unsigned char>> responses;
        {
            const std::lock_guard<std::mutex> lock(workMutex_);
            responses.swap(responses_);
        }
        for (const auto& response : responses)
            Worker()->work_response(handle_, static_cast<std::uint32_t>(response.size()), response.data());
    }

    // One event at frame 0, written by `write`, queued for the next run().
    template <typename Write>
    void Forge(Write write) {
        alignas(8) std::array<std::uint8_t, 4096> buffer{};
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &map_);
        lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
        lv2_atom_forge_frame_time(&forge, 0);
        write(forge);
        pending_.insert(pending_.end(), buffer.begin(), buffer.begin() + forge.offset);
        pending_.resize((pending_.size() + 7) & ~std::size_t{7});
    }

    static LV2_Worker_Status ScheduleWork(LV2_Worker_Schedule_Handle handle, std::uint32_t size, const void* data) {
        auto* self = static_cast<Lv2Plugin*>(handle);
        const auto* bytes = static_cast<const unsigned char*>(data);
        const std::lock_guard<std::mutex> lock(self->workMutex_);
        self->requests_.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }
    static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data) {
        auto* self = static_cast<Lv2Plugin*>(handle);
        const auto* bytes = static_cast<const unsigned char*>(data);
        const std::lock_guard<std::mutex> lock(self->workMutex_);
        self->responses_.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }
    static int LogV(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list args) {
        auto* self = static_cast<Lv2Plugin*>(handle);
        char text[4096];
        const int n = std::vsnprintf(text, sizeof text, format, args);
        const char* kind = type == self->Map(LV2_LOG__Error) ? "error: " : type == self->Map(LV2_LOG__Note) ? "note: " : "other: ";
        const std::lock_guard<std::mutex> lock(self->workMutex_);
        self->logged.push_back(kind + std::string(text));
        return n;
    }
    static int LogF(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
        va_list args;
        va_start(args, format);
        const int n = LogV(handle, type, format, args);
        va_end(args);
        return n;
    }

    const LV2_Feature* const* StateFeatures() {
        stateFeatures_ = {nullptr, nullptr, nullptr};
        if (!sessionFolder.empty()) stateFeatures_ = {&mapPathFeature_, &freePathFeature_, nullptr};
        return stateFeatures_.data();
    }
    static char* AbstractPath(LV2_State_Map_Path_Handle handle, const char* path) {
        const std::string folder = static_cast<Lv2Plugin*>(handle)->sessionFolder + "/";
        const std::string text = path;
        return strdup(text.compare(0, folder.size(), folder) == 0 ? text.c_str() + folder.size() : text.c_str());
    }
    static char* AbsolutePath(LV2_State_Map_Path_Handle handle, const char* path) {
        const std::string text = path;
        return strdup(text.empty() || text[0] == '/' ? path
                                                     : (static_cast<Lv2Plugin*>(handle)->sessionFolder + "/" + text).c_str());
    }
    static void FreePath(LV2_State_Free_Path_Handle handle, char* path) {
        ++static_cast<Lv2Plugin*>(handle)->pathsFreed;
        std::free(path);
    }
    static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri) {
        return static_cast<Lv2Plugin*>(handle)->Map(uri);
    }
    const std::string* UriOf(LV2_URID id) {
        const std::lock_guard<std::mutex> lock(mapMutex_);
        for (const auto& [uri, mapped] : uris_)
            if (mapped == id) return &uri;
        return nullptr;
    }
    static LV2_State_Status Store(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                                  std::uint32_t type, std::uint32_t) {
        auto* self = static_cast<Lv2Plugin*>(handle);
        const std::string* uri = self->UriOf(key);
        if (!uri) return LV2_STATE_ERR_NO_PROPERTY;
        const auto* bytes = static_cast<const unsigned char*>(value);
        self->properties_[*uri] = {std::vector<unsigned char>(bytes, bytes + size), type, true};
        return LV2_STATE_SUCCESS;
    }
    static const void* Retrieve(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                                std::uint32_t* flags) {
        auto* self = static_cast<Lv2Plugin*>(handle);
        const std::string* uri = self->UriOf(key);
        const auto found = uri ? self->properties_.find(*uri) : self->properties_.end();
        if (found == self->properties_.end() || !found->second.present) return nullptr;
        *size = found->second.bytes.size();
        *type = found->second.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        static const unsigned char kNone = 0;  // an empty property is there all the same
        return found->second.bytes.empty() ? &kNone : found->second.bytes.data();
    }

    void* library_ = nullptr;
    const LV2_Descriptor* descriptor_ = nullptr;
    LV2_Handle handle_ = nullptr;
    std::mutex mapMutex_;
    std::map<std::string, LV2_URID> uris_;
    LV2_URID_Map map_{this, MapUri};
    LV2_Worker_Schedule schedule_{this, ScheduleWork};
    LV2_Log_Log log_{this, LogF, LogV};
    LV2_Feature mapFeature_{}, scheduleFeature_{}, logFeature_{};
    std::array<const LV2_Feature*, 4> features_{&mapFeature_, &scheduleFeature_, &logFeature_, nullptr};
    LV2_State_Map_Path mapPath_{this, AbstractPath, AbsolutePath};
    LV2_State_Free_Path freePath_{this, FreePath};
    LV2_Feature mapPathFeature_{LV2_STATE__mapPath, &mapPath_}, freePathFeature_{LV2_STATE__freePath, &freePath_};
    std::array<const LV2_Feature*, 3> stateFeatures_{};
    std::array<std::vector<float>, 2> in_{std::vector<float>(1), std::vector<float>(1)};
    std::array<std::vector<float>, 2> out_{std::vector<float>(1), std::vector<float>(1)};
    alignas(8) std::array<std::uint8_t, lv2port::kAtomBufferBytes> eventsIn_{};
    alignas(8) std::array<std::uint8_t, lv2port::kAtomBufferBytes> eventsOut_{};
    std::vector<std::uint8_t> pending_;
    std::mutex workMutex_;
    std::vector<std::vector<unsigned char>> requests_, responses_;
    std::map<std::string, SavedProperty> properties_;
};

}  // namespace lv2test
