// The LV2 binary's audio-thread calls with the cabinet file's messages
// neither allocate nor lock: run() reading patch:Set and patch:Get on the
// control port and writing the notifications, the worker's answers
// (work_response) and the runs that take the bank the work made, with the
// user cabinet playing. The work itself runs unarmed, as a host's worker
// thread would. Counted by the hooks of support/audio_path_hooks.h.
//
//   lv2_cabinet_file_alloc_test WORK_FOLDER
#include <dlfcn.h>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/lv2/lv2_ports.h"
#include "support/audio_path_hooks.h"

using namespace audio_path_hooks;

namespace {

constexpr std::uint32_t kFrames = 256;
int failed = 0;

// A step passes when it did what it should and the armed calls allocated
// and locked nothing.
void Check(const std::string& what, bool did) {
    const bool ok = did && allocatorCalls == 0 && lockCalls == 0;
    std::printf("%s %s: %d allocator calls, %d locks\n", ok ? "ok  " : "FAIL", what.c_str(), allocatorCalls, lockCalls);
    if (!ok) PrintFirstCall();
    failed += ok ? 0 : 1;
    Reset();
}

std::vector<std::string> uris;
LV2_URID Map(LV2_URID_Map_Handle, const char* uri) {
    for (std::size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}
LV2_URID_Map map{nullptr, Map};

// The host's worker queue and answers, in fixed buffers: schedule_work is
// called from run(), which is armed.
struct Queue {
    alignas(8) unsigned char bytes[8][lv2port::kMaxPathBytes + 64];
    std::uint32_t sizes[8];
    int count = 0;
    LV2_Worker_Status Put(std::uint32_t size, const void* data) {
        if (count == 8 || size > sizeof bytes[0]) return LV2_WORKER_ERR_NO_SPACE;
        std::memcpy(bytes[count], data, size);
        sizes[count++] = size;
        return LV2_WORKER_SUCCESS;
    }
} requests, answers;
LV2_Worker_Status Schedule(LV2_Worker_Schedule_Handle, std::uint32_t size, const void* data) {
    return requests.Put(size, data);
}
LV2_Worker_Status Respond(LV2_Worker_Respond_Handle, std::uint32_t size, const void* data) {
    return answers.Put(size, data);
}

// A mono 16-bit WAV: a short decaying response.
void WriteImpulse(const std::filesystem::path& path) {
    std::vector<std::int16_t> samples(480);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(20000.0 * std::pow(0.98, static_cast<double>(i)) * (i % 2 ? -1 : 1));
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    const std::uint32_t header[] = {0x46464952, 36 + bytes, 0x45564157, 0x20746d66, 16, 0x00010001, 48000, 96000,
                                    0x00100002, 0x61746164, bytes};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return std::printf("usage: lv2_cabinet_file_alloc_test WORK_FOLDER\n"), 2;
    Prepare();
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "alloc_ir.wav").string();
    WriteImpulse(file);

    void* library = dlopen(BRUMHOLD_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor")) : nullptr;
    const LV2_Descriptor* descriptor = entry ? entry(0) : nullptr;
    if (!descriptor) return std::printf("FAIL no descriptor\n"), 1;
    LV2_Worker_Schedule schedule{nullptr, Schedule};
    const LV2_Feature mapFeature{LV2_URID__map, &map}, scheduleFeature{LV2_WORKER__schedule, &schedule};
    const LV2_Feature* features[] = {&mapFeature, &scheduleFeature, nullptr};
    LV2_Handle instance = descriptor->instantiate(descriptor, 48000.0, "", features);
    const auto* worker = static_cast<const LV2_Worker_Interface*>(descriptor->extension_data(LV2_WORKER__interface));
    if (!instance || !worker) return std::printf("FAIL no instance or no worker interface\n"), 1;

    std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    float controls[lv2port::kControlCount];
    for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i) {
        controls[i] = static_cast<float>(kControls[i].default_value);
        if (std::string(kControls[i].symbol) == "cabinet") controls[i] = 5;  // User
    }
    float latency = 0;
    alignas(8) static std::uint8_t eventsIn[lv2port::kAtomBufferBytes], eventsOut[lv2port::kAtomBufferBytes];
    for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i)
        descriptor->connect_port(instance, lv2port::ControlPort(i), &controls[i]);
    descriptor->connect_port(instance, lv2port::kLatency, &latency);
    descriptor->connect_port(instance, lv2port::kInLeft, inL.data());
    descriptor->connect_port(instance, lv2port::kInRight, inR.data());
    descriptor->connect_port(instance, lv2port::kOutLeft, outL.data());
    descriptor->connect_port(instance, lv2port::kOutRight, outR.data());
    descriptor->connect_port(instance, lv2port::kEventsIn, eventsIn);
    descriptor->connect_port(instance, lv2port::kEventsOut, eventsOut);
    descriptor->activate(instance);

    const LV2_URID set = Map(nullptr, LV2_PATCH__Set), get = Map(nullptr, LV2_PATCH__Get);
    const LV2_URID property = Map(nullptr, LV2_PATCH__property), value = Map(nullptr, LV2_PATCH__value);
    const LV2_URID parameter = Map(nullptr, lv2port::kCabinetFileUri), pathType = Map(nullptr, LV2_ATOM__Path);
    // The input sequence with one message (none for an empty path and no
    // Get); the output buffer's capacity, as hosts give it.
    auto prepare = [&](const std::string* path, bool withGet) {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &map);
        lv2_atom_forge_set_buffer(&forge, eventsIn, sizeof eventsIn);
        LV2_Atom_Forge_Frame sequence, frame;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        if (path) {
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_object(&forge, &frame, 0, set);
            lv2_atom_forge_key(&forge, property);
            lv2_atom_forge_urid(&forge, parameter);
            lv2_atom_forge_key(&forge, value);
            lv2_atom_forge_path(&forge, path->c_str(), static_cast<std::uint32_t>(path->size()));
            lv2_atom_forge_pop(&forge, &frame);
        }
        if (withGet) {
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_object(&forge, &frame, 0, get);
            lv2_atom_forge_pop(&forge, &frame);
        }
        lv2_atom_forge_pop(&forge, &sequence);
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(eventsOut);
        out->atom.type = 0;
        out->atom.size = sizeof eventsOut - sizeof(LV2_Atom);
    };
    int notices = 0;
    auto count = [&] {
        const auto* out = reinterpret_cast<const LV2_Atom_Sequence*>(eventsOut);
        LV2_ATOM_SEQUENCE_FOREACH (out, event) {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            const LV2_Atom* told = nullptr;
            lv2_atom_object_get(object, value, &told, 0);
            if (object->body.otype == set && told && told->type == pathType &&
                std::strcmp(static_cast<const char*>(LV2_ATOM_BODY_CONST(told)), file.c_str()) == 0)
                ++notices;
        }
    };
    // One cycle: run() with the messages, then the worker's answers, as
    // hosts hand them over after run(), all armed.
    auto cycle = [&](const std::string* path, bool withGet) {
        prepare(path, withGet);
        for (std::uint32_t i = 0; i < kFrames; ++i) inL[i] = inR[i] = 0.3f * static_cast<float>(i % 50 < 25 ? 1 : -1);
        armed = true;
        descriptor->run(instance, kFrames);
        for (int i = 0; i < answers.count; ++i) worker->work_response(instance, answers.sizes[i], answers.bytes[i]);
        armed = false;
        answers.count = 0;
        count();
    };
    auto work = [&] {
        for (int i = 0; i < requests.count; ++i)
            worker->work(instance, Respond, nullptr, requests.sizes[i], requests.bytes[i]);
        requests.count = 0;
    };

    const std::string missing = (folder / "missing.wav").string();
    const std::string tooLong = "/" + std::string(lv2port::kMaxPathBytes + 1, 'x');
    for (const std::string* path : {&file, &missing, &tooLong, &file}) {
        cycle(path, false);
        const bool asked = requests.count == 1;
        work();
        for (int block = 0; block < 20; ++block) cycle(nullptr, block == 5);
        Check("run() and the answers with a patch:Set of " + path->substr(0, 60), asked);
    }
    Check("the host was told the file each time and answered on each patch:Get", notices == 4 + 4);

    descriptor->deactivate(instance);
    descriptor->cleanup(instance);
    dlclose(library);
    std::filesystem::remove(file);
    return failed ? 1 : 0;
}
