// brumhold-render: re-amps recorded tracks offline through a VST 2 plug-in.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "programs/render/batch.h"
#include "programs/render/cabinet_choice.h"
#include "programs/render/failure.h"
#include "programs/render/file_write.h"
#include "programs/render/info.h"
#include "programs/render/module_path.h"
#include "programs/render/options.h"
#include "programs/render/output_plan.h"
#include "programs/render/param_values.h"
#include "programs/render/plugin_session.h"
#include "programs/render/preset_checks.h"
#include "programs/render/preset_names.h"
#include "programs/render/preset_state.h"
#include "programs/render/stop_signal.h"

#ifndef BRUMHOLD_VERSION
// Used when the build defines no version of its own.
#define BRUMHOLD_VERSION "0"
#endif

namespace {

// Rate and block size of the template instance alone, which is made before any input has been
// opened.
constexpr double kInfoRate = 44100.0;
constexpr int kInfoBlock = 1024;

// Loads the preset and applies the settings to the template instance,
// recording them so every worker's instance gets exactly the same.
render::Settings Configure(host::PluginInstance& plugin, const render::Options& options) {
    // The order matters: the preset comes first, then the cabinet, the program name and the single
    // parameters, so that a later setting is made on top of the earlier ones.
    render::Settings settings;
    const bool named = !options.preset.empty() && !render::NamesPresetFile(options.preset);
    if (!options.preset.empty()) {
        // From here on settings.preset is filled whenever options.preset is not empty; the program
        // name below and the tag in Run rely on it.
        settings.preset = named ? render::NamedPreset(options.preset) : render::ReadPresetFile(options.preset);
        try {
            render::ApplyPreset(plugin, *settings.preset);
        } catch (const render::Failure& failure) {
            throw render::Failure(options.preset + ": " + failure.what());
        }
        // Printed even with --quiet, which holds back only the cabinet's notes below.
        for (const std::string& warning : render::PresetWarnings(plugin, *settings.preset))
            std::fprintf(stderr, "%s: %s: %s\n", render::kTool, options.preset.c_str(), warning.c_str());
    }
    if (options.cabinet) {
        std::vector<std::string> notes;
        settings.cabinet = render::ChooseCabinet(plugin, *options.cabinet, notes);
        if (!options.quiet)
            for (const std::string& note : notes) std::fprintf(stderr, "%s: %s\n", render::kTool, note.c_str());
    }
    // An explicit --name wins over the name of a preset loaded by name; a preset file sets none
    // here.
    settings.programName = options.programName;
    // A preset loaded by name names the program, as loading it in the editor does.
    if (!settings.programName && named)
        settings.programName = settings.preset->name;
    if (settings.programName) render::SetProgramName(plugin, *settings.programName);
    for (const std::string& setting : options.params) settings.params.push_back(render::ResolveParam(plugin, setting));
    return settings;
}

int Run(const render::Options& options) {
    // Help, the preset list and the version are answered before the module is loaded, so they work
    // without a plug-in installed.
    if (options.help) {
        std::fputs(render::HelpText(), stdout);
        return 0;
    }
    if (options.listPresets) {
        if (!options.inputs.empty()) throw render::UsageError("--list-presets takes no input files");
        std::fputs(render::PresetListText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", render::kTool, BRUMHOLD_VERSION);
        return 0;
    }
    if (options.info && !options.inputs.empty())
        throw render::UsageError("--info describes the plug-in only and takes no input files");
    // --info and --save-preset are work enough on their own, so only a run with neither needs an
    // input.
    if (options.inputs.empty() && !options.info && options.savePreset.empty())
        throw render::UsageError("no input files");
    std::optional<render::PresetFile::Kind> saveKind;
    // The kind is settled from the file's name before the module is loaded, and used once the
    // instance is configured.
    if (!options.savePreset.empty()) saveKind = render::PresetKindOf(options.savePreset);
    render::InstallStopHandlers();

    const std::string modulePath = options.plugin.empty() ? render::DefaultModulePath() : options.plugin;
    auto module = render::LoadModule(modulePath);
    render::Settings settings;
    {
        // This instance is for checking and recording the settings, saving the preset and
        // describing the plug-in. Past the block only settings is used, through the context given
        // to the batch.
        auto plugin = render::CreateInstance(*module, modulePath, kInfoRate, kInfoBlock);
        settings = Configure(*plugin, options);
        if (saveKind) {
            render::PresetFile preset = render::CapturePreset(*plugin, *saveKind);
            render::WriteWholeFile(options.savePreset, render::EncodePreset(preset), options.force);
        }
        // StartProcessing is an argument, so it has run and returned the latency before PrintInfo
        // begins.
        if (options.info) render::PrintInfo(*plugin, modulePath, render::StartProcessing(*plugin));
    }
    // A stop that came during the setup ends the run before any job is planned. The status follows
    // the shell's custom: SIGINT is 2, so Ctrl-C gives 130.
    if (render::StopRequested()) {
        std::fprintf(stderr, "%s: interrupted by %s\n", render::kTool,
                     render::SignalName(render::StopSignal()).c_str());
        return 128 + render::StopSignal();
    }
    if (options.inputs.empty()) return 0;

    // The tag goes into the output names: the module's name without a preset, the file's stem for
    // a preset file, else a form of the preset's own name.
    const std::string tag = options.preset.empty()                   ? render::ModuleTag(modulePath)
                            : render::NamesPresetFile(options.preset) ? std::filesystem::path(options.preset).stem().string()
                                                                      : render::PresetTag(settings.preset->name);
    std::vector<render::PlannedJob> jobs = render::PlanJobs(options, tag);
    render::RenderContext context{*module, modulePath, settings};
    return render::RunBatch(options, jobs, context);
}

}  // namespace

int main(int argc, char** argv) {
    // Parsing is inside the try too, so a bad option ends in a message and status 2. Handlers are
    // tried in order: the two for status 2 stand before the general one, which would otherwise
    // take any error derived from std::exception and return 1.
    try {
        return Run(render::ParseOptions(argc, argv));
    } catch (const render::UsageError& error) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", render::kTool, error.what(), render::kTool);
        return 2;
    } catch (const render::FileRefused& error) {
        std::fprintf(stderr, "%s: %s\n", render::kTool, error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", render::kTool, error.what());
        return 1;
    }
}
