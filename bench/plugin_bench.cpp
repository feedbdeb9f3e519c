// The plug-in as a host meets it, in process: creating and starting an
// instance, saving and restoring its state, and one full paint of the
// editor panel with the real panel art into the headless window's canvas.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effect/zandrel_effect.h"
#include "host/plugin_instance.h"
#include "platform/gui/backend/window_backend.h"
#include "platform/gui/frame.h"
#include "platform/os/embedded_resources.h"
#include "plugin/chostex.h"
#include "plugin/hostex_editor.h"
#include "runtime/instance.h"

namespace {

AEffect* VSTCALLBACK Entry(audioMasterCallback audioMaster) {
    return CreateEffectInstance(new TZandrelEffect(), audioMaster);
}

std::unique_ptr<host::PluginInstance> Started() {
    auto instance = host::PluginInstance::Create(&Entry);
    instance->Open();
    instance->SetSampleRate(44100.0f);
    instance->SetBlockSize(512);
    instance->Resume();
    return instance;
}

// The module carries the panel art as resources 0 to 3 and its 2x variants
// as 1000 to 1003; here the same files are registered from
// the source tree.
void RegisterPanelArt() {
    static std::vector<std::pair<int, std::vector<unsigned char>>> files;
    if (!files.empty()) return;
    const char* const names[] = {"skin2", "knob2", "switch", "rig"};
    for (int i = 0; i < 4; ++i) {
        for (const auto& [number, suffix] : {std::pair{i, ".png"}, std::pair{i + 1000, "_2x.png"}}) {
            std::ifstream in(std::string(BRUMHOLD_SOURCE_DIR) + "/res/" + names[i] + suffix, std::ios::binary);
            files.emplace_back(number, std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                                                  std::istreambuf_iterator<char>()));
        }
    }
    for (const auto& [number, data] : files) os::RegisterEmbeddedResource(number, data.data(), data.size());
}

void Instantiate(benchmark::State& state) {
    for (auto _ : state) {
        auto instance = Started();
        benchmark::DoNotOptimize(instance.get());
        instance->Close();
    }
}
BENCHMARK(Instantiate)->Unit(benchmark::kMicrosecond);

void SaveAndRestoreState(benchmark::State& state) {
    auto instance = Started();
    for (auto _ : state) {
        std::vector<unsigned char> chunk = instance->GetChunk(false);
        benchmark::DoNotOptimize(instance->SetChunk(chunk, false));
    }
}
BENCHMARK(SaveAndRestoreState)->Unit(benchmark::kMicrosecond);

void EditorFullPaint(benchmark::State& state) {
    RegisterPanelArt();
    WindowBackendFactory previous = CurrentWindowBackendFactory();
    SetWindowBackendFactory(&CreateHeadlessWindowBackend);
    {
        auto instance = Started();
        instance->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(1));
        auto* wrapper = static_cast<CHostex*>(static_cast<AudioEffect*>(instance->Effect()->object));
        CFrame* frame = static_cast<CHostexEditor*>(wrapper->getEditor())->getFrame();
        frame->paint();  // the first paint decodes the images
        for (auto _ : state) {
            frame->paint();
            benchmark::ClobberMemory();
        }
        instance->Dispatch(effEditClose);
    }
    SetWindowBackendFactory(previous);
}
BENCHMARK(EditorFullPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
