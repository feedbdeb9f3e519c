// The preset-load extension: the host loads a preset its indexer found, a
// factory preset by its load key or a preset file by its path. Loading is
// a state restore through the preamp's load_preset, which keeps the rig
// controls as they are and names the program after the preset; then the
// host is sent the new value of each parameter that changed (a host without
// the params extension has no other way to learn them), told every
// parameter's value and text may have changed, and that the preset is
// loaded. A key or a file that finds no
// preset of the preamp is reported through the host's on_error, the
// settings untouched: a file is read and checked whole before anything of
// it is used. A preset the player picks in the editor is
// told to the host as loaded as well.
#include <string>

#include "effect/zandrel_effect.h"
#include "plugin/clap/clap_instance.h"
#include "plugin/clap/clap_presets.h"

namespace {

// What is wrong, for the host.
std::string Problem(std::uint32_t kind, const char* key) {
    if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) return "no location of this kind holds presets of the preamp";
    if (!key || !*key) return "no factory preset was named";
    return std::string("no factory preset is named \"") + key + "\"";
}

bool Find(std::uint32_t kind, const char* location, const char* key, presets::Program& program, std::string& error) {
    if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE) return clap_presets::ReadFile(location, program, error);
    if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN && clap_presets::FactoryByKey(key, program)) return true;
    error = Problem(kind, key);
    return false;
}

// [main thread] False, the host told why, for a key or a file that finds
// no preset; false without a word off the main thread.
bool FromLocation(const clap_plugin_t* plugin, std::uint32_t kind, const char* location, const char* key) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || !instance->preamp.effect() || !OnMainThread(*instance)) return false;
    const clap_host_preset_load_t* host = instance->ext.presetLoad;
    try {
        presets::Program program;
        std::string error;
        if (!Find(kind, location, key, program, error)) {
            if (host && host->on_error) host->on_error(instance->host, kind, location, key, 0, error.c_str());
            return false;
        }
        const ControlValues before = CurrentValues(*instance);
        instance->preamp.effect()->load_preset(program);
        QueueChanges(*instance, before);
        instance->presetInUse = {true, kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, program.name};
    } catch (...) {  // no memory for the preset, its name or a message
        if (host && host->on_error) host->on_error(instance->host, kind, location, key, 0, "out of memory");
        return false;
    }
    if (instance->ext.params && instance->ext.params->rescan)
        instance->ext.params->rescan(instance->host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
    // A key only for the plug-in's location, which holds many presets.
    if (host && host->loaded)
        host->loaded(instance->host, kind, location, kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN ? key : nullptr);
    return true;
}

// The file of the user preset `name`, as a UTF-8 path; empty for none.
std::string UserFile(const std::string& name) {
    for (const presets::UserEntry& entry : presets::ListUser())
        if (entry.usable && entry.name == name) return clap_presets::Utf8(entry.file);
    return {};
}

}  // namespace

void AnnouncePresetChoice(ClapInstance& instance) {
    if (!instance.preamp.effect()) return;
    const PresetBarState& bar = instance.preamp.effect()->preset_bar_state;
    if (bar.current < 0 || static_cast<std::size_t>(bar.current) >= bar.items.size()) return;
    const PresetItem& item = bar.items[static_cast<std::size_t>(bar.current)];
    ClapPresetInUse& told = instance.presetInUse;
    if (told.known && told.factory == item.factory && told.name == item.name) return;
    try {
        told = {true, item.factory, item.name};
        const clap_host_preset_load_t* host = instance.ext.presetLoad;
        if (!host || !host->loaded) return;
        if (item.factory) {
            host->loaded(instance.host, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, item.name.c_str());
            return;
        }
        const std::string file = UserFile(item.name);
        if (!file.empty()) host->loaded(instance.host, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), nullptr);
    } catch (...) {  // no memory: the host's browser misses this one
    }
}

const clap_plugin_preset_load_t kClapPresetLoad = {FromLocation};
