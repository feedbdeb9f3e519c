// The built module's audio path neither allocates nor locks, nor does the
// LV2 binary's where it is built, nor the VST 3 binary's, counted by the
// hooks of support/audio_path_hooks.h around the plug-ins' own calls.
#include <dlfcn.h>
#include <pthread.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "host/plugin_instance.h"
#include "host/vst_module.h"
#include "support/audio_path_hooks.h"
#ifdef BRUMHOLD_LV2_BINARY
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include "plugin/lv2/lv2_ports.h"
#endif
#ifdef BRUMHOLD_VST3_BINARY
#include "host/vst3/host_objects.h"
#include "host/vst3/vst3_module.h"
#endif

using namespace audio_path_hooks;

namespace {

constexpr VstInt32 kFrames = 512;
constexpr double kRate = 48000.0;
int passed = 0, failed = 0;
double samplePosition = 0.0;

void Check(const std::string& what, bool ok) {
    std::printf("%s %s: %d allocator calls, %d locks\n", ok ? "ok  " : "FAIL", what.c_str(), allocatorCalls, lockCalls);
    if (!ok) PrintFirstCall();
    (ok ? passed : failed)++;
    Reset();
}

VstIntPtr VSTCALLBACK BareHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// A few MIDI events spread over the block, in the list layout hosts build.
VstMidiEvent midi[4] = {{kVstMidiType, sizeof(VstMidiEvent), 0, 0, 0, 0, {'\x90', 64, 100, 0}, 0, 0, 0, 0},
                        {kVstMidiType, sizeof(VstMidiEvent), 100, 0, 0, 0, {'\xB0', 7, 90, 0}, 0, 0, 0, 0},
                        {kVstMidiType, sizeof(VstMidiEvent), 300, 0, 0, 0, {'\xE0', 0, 80, 0}, 0, 0, 0, 0},
                        {kVstMidiType, sizeof(VstMidiEvent), 511, 0, 0, 0, {'\x80', 64, 0, 0}, 0, 0, 0, 0}};
struct { VstInt32 numEvents = 4; VstIntPtr reserved = 0; VstEvent* events[4]; } midiList;

// The transport playing at 120 beats a minute in 4/4.
VstTimeInfo PlayingAt(double position) {
    double beats = position / kRate * 2.0;
    VstInt32 flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    return {position, kRate, 0.0, beats, 120.0, std::floor(beats / 4.0) * 4.0, 0.0, 0.0, 4, 4, 0, 0, 0, flags};
}

// Full blocks, then a 0-frame block, each after a list of MIDI events. With
// arm set, only the plug-in's calls run armed.
template <class Sample>
void RunBlocks(host::PluginInstance& plugin, bool timed, bool inPlace, int blocks, bool arm) {
    std::vector<Sample> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    Sample* in[2] = {inL.data(), inR.data()};
    Sample* out[2] = {outL.data(), outR.data()};
    Sample** outputs = inPlace ? in : out;
    for (int block = 0; block <= blocks; ++block) {
        for (VstInt32 i = 0; i < kFrames; ++i) {
            double phase = 2.0 * std::numbers::pi * 110.0 * (samplePosition + i) / kRate;
            inL[i] = inR[i] = static_cast<Sample>(0.5 * std::sin(phase));
        }
        plugin.Script().timeInfo = timed ? std::optional(PlayingAt(samplePosition)) : std::nullopt;
        VstInt32 frames = block < blocks ? kFrames : 0;
        armed = arm;
        plugin.Dispatch(effProcessEvents, 0, 0, &midiList);
        if constexpr (std::is_same_v<Sample, float>) plugin.ProcessReplacing(in, outputs, frames);
        else plugin.ProcessDoubleReplacing(in, outputs, frames);
        armed = false;
        samplePosition += frames;
    }
}

#ifdef BRUMHOLD_LV2_BINARY
LV2_URID MapUri(LV2_URID_Map_Handle, const char* uri) {
    static std::vector<std::string> uris;
    for (std::size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

// The LV2 binary's run(), with control ports that change on every block
// (each change runs the slider section there), in place and not.
void CheckLv2Runs() {
    void* library = dlopen(BRUMHOLD_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor")) : nullptr;
    const LV2_Descriptor* descriptor = entry ? entry(0) : nullptr;
    LV2_URID_Map map{nullptr, MapUri};
    const LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    armed = true;
    LV2_Handle instance = descriptor ? descriptor->instantiate(descriptor, kRate, "", features) : nullptr;
    armed = false;
    Check("harness counts the LV2 binary's own allocations", instance && allocatorCalls > 0);
    if (!instance) return;
    std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    float controls[lv2port::kControlCount] = {50, 0, 1, 9, 1, 0.5f, 0.5f, 0.5f, 0, 3, 0};
    float latency = 0;
    for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i)
        descriptor->connect_port(instance, lv2port::ControlPort(i), &controls[i]);
    descriptor->connect_port(instance, lv2port::kLatency, &latency);
    descriptor->activate(instance);
    for (bool inPlace : {false, true}) {
        descriptor->connect_port(instance, lv2port::kInLeft, inL.data());
        descriptor->connect_port(instance, lv2port::kInRight, inR.data());
        descriptor->connect_port(instance, lv2port::kOutLeft, inPlace ? inL.data() : outL.data());
        descriptor->connect_port(instance, lv2port::kOutRight, inPlace ? inR.data() : outR.data());
        for (int block = 0; block < 50; ++block) {
            for (VstInt32 i = 0; i < kFrames; ++i)
                inL[static_cast<std::size_t>(i)] = inR[static_cast<std::size_t>(i)] =
                    static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 110.0 * (block * kFrames + i) / kRate));
            controls[2] = 0.1f + 0.015f * static_cast<float>(block);  // gain
            controls[9] = static_cast<float>(block % 4);              // oversample
            controls[8] = static_cast<float>(block % 7) - 3.0f;       // output
            armed = true;
            descriptor->run(instance, block % 10 == 9 ? 0 : static_cast<std::uint32_t>(kFrames));
            armed = false;
        }
        Check(std::string("LV2 runs with changing controls, ") + (inPlace ? "in place" : "separate buffers"),
              allocatorCalls == 0 && lockCalls == 0);
    }
    descriptor->deactivate(instance);
    descriptor->cleanup(instance);
    dlclose(library);
}
#endif

#ifdef BRUMHOLD_VST3_BINARY
// The VST 3 binary's process call in both precisions, in place and on
// separate buffers, with queue points inside every block (gain, oversample,
// output, bypass, program), and a block of no frames now and then.
void CheckVst3Process() {
    std::string error;
    auto module = host3::Vst3Module::Load(BRUMHOLD_VST3_BINARY, error);
    vst3::PClassInfo info{};
    void* object = nullptr;
    if (!module || module->Factory()->getClassInfo(0, &info) != vst3::kResultOk ||
        module->Factory()->createInstance(info.cid, vst3::kIComponentIid.bytes, &object) != vst3::kResultOk) {
        Check("the VST 3 binary makes a component " + error, false);
        return;
    }
    auto* component = static_cast<vst3::IComponent*>(object);
    component->queryInterface(vst3::kIAudioProcessorIid.bytes, &object);
    auto* processor = static_cast<vst3::IAudioProcessor*>(object);
    component->initialize(nullptr);
    for (bool doubles : {false, true}) {
        vst3::ProcessSetup setup{vst3::kRealtime, doubles ? vst3::kSample64 : vst3::kSample32, kFrames, kRate};
        processor->setupProcessing(setup);
        component->setActive(1);
        processor->setProcessing(1);
        for (bool inPlace : {false, true}) {
            std::vector<float> f[4];
            std::vector<double> d[4];
            for (int c = 0; c < 4; ++c) f[c].assign(kFrames, 0.0f), d[c].assign(kFrames, 0.0);
            void* in[2] = {doubles ? static_cast<void*>(d[0].data()) : f[0].data(), doubles ? static_cast<void*>(d[1].data()) : f[1].data()};
            void* out[2] = {doubles ? static_cast<void*>(d[2].data()) : f[2].data(), doubles ? static_cast<void*>(d[3].data()) : f[3].data()};
            std::vector<host3::ParamChanges> changes(50);
            for (int block = 0; block < 50; ++block) {
                changes[block].Add(2, 100, 0.1 + 0.015 * block);
                changes[block].Add(9, 200, (block % 4) / 3.0);
                changes[block].Add(8, 0, (block % 7) / 6.0);
                changes[block].Add(8, 300, 0.5);
                changes[block].Add(1000, 400, block % 10 < 5 ? 0.0 : 1.0);
                changes[block].Add(1001, 450, (block % 13) / 12.0);  // the program change
            }
            // On a thread of its own, as a host's audio thread is: the
            // plug-in's first call there must not allocate either.
            std::thread audio([&] {
                for (int block = 0; block < 50; ++block) {
                    for (VstInt32 i = 0; i < kFrames; ++i) {
                        const double v = 0.5 * std::sin(2.0 * std::numbers::pi * 110.0 * (block * kFrames + i) / kRate);
                        f[0][i] = f[1][i] = static_cast<float>(v);
                        d[0][i] = d[1][i] = v;
                    }
                    vst3::AudioBusBuffers inBus{}, outBus{};
                    inBus.numChannels = outBus.numChannels = 2;
                    inBus.channelBuffers32 = reinterpret_cast<float**>(in);
                    outBus.channelBuffers32 = reinterpret_cast<float**>(inPlace ? in : out);
                    vst3::ProcessData data{};
                    data.symbolicSampleSize = setup.symbolicSampleSize;
                    data.numSamples = block % 10 == 9 ? 0 : kFrames;
                    data.numInputs = data.numOutputs = 1;
                    data.inputs = &inBus;
                    data.outputs = &outBus;
                    data.inputParameterChanges = &changes[block];
                    armed = true;
                    processor->process(data);
                    armed = false;
                }
            });
            audio.join();
            Check(std::string("VST 3 process with queue points, ") + (doubles ? "doubles, " : "floats, ") +
                      (inPlace ? "in place" : "separate buffers"),
                  allocatorCalls == 0 && lockCalls == 0);
        }
        processor->setProcessing(0);
        component->setActive(0);
    }
    component->terminate();
    processor->release();
    component->release();
}
#endif

}  // namespace

int main() {
    for (int i = 0; i < 4; ++i) midiList.events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    Prepare();

    // The harness sees what it should: an allocation and its release, two locks,
    // and the module's own allocations when its entry point makes an instance.
    void* (*volatile allocate)(size_t) = std::malloc;
    void (*volatile release)(void*) = std::free;
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    armed = true;
    release(allocate(64));
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
    if (pthread_mutex_trylock(&mutex) == 0) pthread_mutex_unlock(&mutex);
    armed = false;
    Check("harness counts a deliberate allocation and locks", allocatorCalls == 2 && lockCalls == 2);

    std::string error;
    auto module = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
    if (!module) return std::printf("%s\n", error.c_str()), 1;
    armed = true;
    AEffect* bare = module->Entry()(BareHost);
    armed = false;
    Check("harness counts the module's own allocations", bare && allocatorCalls > 0);
    if (bare) bare->dispatcher(bare, effClose, 0, 0, nullptr, 0.0f);

    // A host may set parameters from its audio thread before the first
    // resume, even before open; the slider section then runs there.
    auto early = host::PluginInstance::Create(module->Entry());
    if (!early) return std::printf("the module made no instance\n"), 1;
    const VstInt32 count = early->Effect()->numParams;
    auto setEvery = [&](float value) {
        armed = true;
        for (VstInt32 i = 0; i < count; ++i) {
            early->SetParameter(i, value);
            early->GetParameter(i);
        }
        armed = false;
    };
    setEvery(0.4f);
    early->Open();
    setEvery(0.7f);
    Check("parameters set before the first resume", count > 0 && allocatorCalls == 0 && lockCalls == 0);
    early->Close();

    auto plugin = host::PluginInstance::Create(module->Entry());
    if (!plugin) return std::printf("the module made no instance\n"), 1;
    plugin->Open();
    plugin->SetSampleRate(static_cast<float>(kRate));
    plugin->SetBlockSize(kFrames);
    plugin->Resume();

    // A warm-up pass, then 50 armed blocks of each kind: 200 in each precision.
    for (bool arm : {false, true})
        for (bool timed : {true, false})
            for (bool inPlace : {false, true}) {
                std::string what = std::string(timed ? "time info" : "no time info") +
                                   (inPlace ? ", in place" : ", separate buffers");
                RunBlocks<float>(*plugin, timed, inPlace, arm ? 50 : 4, arm);
                if (arm) Check("float blocks, " + what, allocatorCalls == 0 && lockCalls == 0);
                RunBlocks<double>(*plugin, timed, inPlace, arm ? 50 : 4, arm);
                if (arm) Check("double blocks, " + what, allocatorCalls == 0 && lockCalls == 0);
            }

    // The rig on, set from outside the audio path: the gate at -50 dBFS, the
    // input trim at -3 dB (gliding there) and the mute gliding down.
    plugin->SetParameter(12, 47.0f / 97);
    plugin->SetParameter(11, 21.0f / 48);
    plugin->SetParameter(14, 1.0f);
    for (bool arm : {false, true}) {
        RunBlocks<double>(*plugin, true, true, arm ? 50 : 4, arm);
        if (arm) Check("double blocks with the gate, the trim and the mute", allocatorCalls == 0 && lockCalls == 0);
    }

    // A cabinet on, then switched, its Mix and Level moved and Stereo
    // turned on and off between the blocks, from the audio thread as a
    // host's automation does (the slider section runs there): fades, glides
    // and the right channel's convolutions starting.
    plugin->SetParameter(15, 0.2f);
    RunBlocks<double>(*plugin, true, true, 4, false);
    for (int block = 0; block < 60; ++block) {
        armed = true;
        plugin->SetParameter(15, static_cast<float>(block / 3 % 6) / 5);
        plugin->SetParameter(16, static_cast<float>(block % 4) / 3);
        plugin->SetParameter(17, static_cast<float>(block % 5) / 4);
        if (block % 7 == 0) plugin->SetParameter(4, block % 14 == 0 ? 0.0f : 1.0f);
        armed = false;
        RunBlocks<double>(*plugin, true, block % 2 == 0, 1, true);
    }
    Check("double blocks with the cabinet switched and moved", allocatorCalls == 0 && lockCalls == 0);
    plugin->SetParameter(15, 0.6f);
    for (bool arm : {false, true}) {
        RunBlocks<float>(*plugin, false, false, arm ? 50 : 4, arm);
        if (arm) Check("float blocks with a cabinet on", allocatorCalls == 0 && lockCalls == 0);
    }

    plugin->Suspend();
    plugin->Close();
#ifdef BRUMHOLD_LV2_BINARY
    CheckLv2Runs();
#endif
#ifdef BRUMHOLD_VST3_BINARY
    CheckVst3Process();
#endif
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
