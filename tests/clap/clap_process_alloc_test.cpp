// The CLAP plug-in's audio path neither allocates nor locks: process calls
// with parameter events (switches and latency changes among them), a
// transport, both precisions, in place, and a flush while active, all on an
// audio thread of their own that starts with them, counted by the hooks of
// support/audio_path_hooks.h around the plug-in's own calls.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/clap/clap.h"
#include "support/audio_path_hooks.h"

using namespace audio_path_hooks;

namespace {

constexpr std::uint32_t kFrames = 512;
constexpr double kRate = 48000.0;
int failed = 0;

void Check(const char* what, bool ok) {
    std::printf("%s %s: %d allocator calls, %d locks\n", ok ? "ok  " : "FAIL", what, allocatorCalls, lockCalls);
    if (!ok) {
        ++failed;
        PrintFirstCall();
    }
    Reset();
}

// A fixed list of value events, and an output list that takes nothing.
struct Events {
    clap_event_param_value_t values[4]{};
    std::uint32_t count = 0;
    clap_input_events_t in{this, Size, Get};
    static std::uint32_t Size(const clap_input_events_t* list) { return static_cast<Events*>(list->ctx)->count; }
    static const clap_event_header_t* Get(const clap_input_events_t* list, std::uint32_t i) {
        return &static_cast<Events*>(list->ctx)->values[i].header;
    }
    void Add(clap_id param, double value, std::uint32_t time) {
        clap_event_param_value_t& e = values[count++];
        e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        e.param_id = param;
        e.note_id = -1;
        e.port_index = e.channel = e.key = -1;
        e.value = value;
    }
};
bool Refuse(const clap_output_events_t*, const clap_event_header_t*) { return false; }
const clap_output_events_t kNoRoom{nullptr, Refuse};

const void* NoExtension(const clap_host_t*, const char*) { return nullptr; }
void Nothing(const clap_host_t*) {}
const clap_host_t kHost{CLAP_VERSION_INIT, nullptr, "alloc test", "", "", "1", NoExtension, Nothing, Nothing, Nothing};

template <class Sample>
void Blocks(const clap_plugin_t* plugin, bool inPlace, int blocks) {
    std::vector<Sample> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    Sample* in[2] = {inL.data(), inR.data()};
    Sample* out[2] = {outL.data(), outR.data()};
    clap_audio_buffer_t input{}, output{};
    input.channel_count = output.channel_count = 2;
    if constexpr (sizeof(Sample) == sizeof(float)) {
        input.data32 = in;
        output.data32 = inPlace ? in : out;
    } else {
        input.data64 = in;
        output.data64 = inPlace ? in : out;
    }
    clap_event_transport_t transport{};
    transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
                      CLAP_TRANSPORT_IS_PLAYING;
    transport.tempo = 120;
    transport.tsig_num = transport.tsig_denom = 4;
    for (int block = 0; block < blocks; ++block) {
        for (std::uint32_t i = 0; i < kFrames; ++i)
            inL[i] = inR[i] = static_cast<Sample>(0.5 * std::sin(2.0 * std::numbers::pi * 110.0 * (block * kFrames + i) / kRate));
        Events events;
        events.Add(3, 0.1 + 0.015 * block, 0);           // gain
        events.Add(20, block % 4, 100);                  // oversample: the latency changes
        events.Add(16, (block % 7) - 3.0, 300);          // output
        events.Add(21, (block / 4) % 2, kFrames - 1);    // quality
        clap_process_t process{};
        process.steady_time = block * kFrames;
        process.frames_count = block % 10 == 9 ? 0 : kFrames;
        process.transport = block % 2 ? &transport : nullptr;
        process.audio_inputs = &input;
        process.audio_outputs = &output;
        process.audio_inputs_count = process.audio_outputs_count = 1;
        process.in_events = &events.in;
        process.out_events = &kNoRoom;
        armed = true;
        plugin->process(plugin, &process);
        armed = false;
    }
}

}  // namespace

int main() {
    Prepare();
    void* library = dlopen(BRUMHOLD_CLAP_PATH, RTLD_NOW | RTLD_LOCAL);
    const auto* entry = library ? static_cast<const clap_plugin_entry_t*>(dlsym(library, "clap_entry")) : nullptr;
    if (!entry || !entry->init(BRUMHOLD_CLAP_PATH)) return std::printf("cannot load %s\n", BRUMHOLD_CLAP_PATH), 1;
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    armed = true;
    const clap_plugin_t* plugin = factory->create_plugin(factory, &kHost, factory->get_plugin_descriptor(factory, 0)->id);
    armed = false;
    Check("harness counts the plug-in's own allocations", plugin && allocatorCalls > 0);
    if (!plugin || !plugin->init(plugin) || !plugin->activate(plugin, kRate, 1, kFrames)) return 1;

    // A new audio thread, as hosts start one: its first calls count too.
    std::thread audio([&] {
        plugin->start_processing(plugin);
        for (bool inPlace : {false, true}) {
            Blocks<float>(plugin, inPlace, 40);
            Check(inPlace ? "32-bit blocks with events, in place" : "32-bit blocks with events",
                  allocatorCalls == 0 && lockCalls == 0);
            Blocks<double>(plugin, inPlace, 40);
            Check(inPlace ? "64-bit blocks with events, in place" : "64-bit blocks with events",
                  allocatorCalls == 0 && lockCalls == 0);
        }
        Events events;
        events.Add(3, 0.5, 0);
        const auto* params = static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
        armed = true;
        params->flush(plugin, &events.in, &kNoRoom);
        plugin->reset(plugin);
        armed = false;
        Check("a flush while active", allocatorCalls == 0 && lockCalls == 0);
        plugin->stop_processing(plugin);
    });
    audio.join();
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
    entry->deinit();
    return failed == 0 ? 0 : 1;
}
