// The module's one export, clap_entry, and its plug-in factory with the one
// descriptor: the preamp under the name, vendor and version every format
// reports; beside it the preset-discovery factory (clap_presets.cpp).
#include <cstring>

#include "platform/clap/clap.h"
#include "plugin/clap/clap_plugin.h"
#include "plugin/clap/clap_presets.h"

namespace {

const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_DISTORTION,
                                 CLAP_PLUGIN_FEATURE_STEREO, nullptr};

const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION_INIT,
    kClapPluginId,
    "Brumhold (Guitar Preamp)",
    "ostrik",
    "",
    "",
    "",
    BRUMHOLD_VERSION_TEXT,  // the project's version, as CMake gives it
    "Guitar preamp: input high-pass, five to ten oversampled waveshaper stages, passive tone stack",
    const_cast<const char**>(kFeatures),
};

// [any thread]
std::uint32_t PluginCount(const clap_plugin_factory_t*) { return 1; }

// [any thread] Null past the one descriptor.
const clap_plugin_descriptor_t* PluginDescriptor(const clap_plugin_factory_t*, std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}

// [main thread] Null for another id, a host that is not a CLAP 1.x host, or
// an instance that could not be made.
const clap_plugin_t* CreatePlugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* id) {
    if (!host || !id || std::strcmp(id, kClapPluginId) != 0) return nullptr;
    if (!clap_version_is_compatible(host->clap_version)) return nullptr;
    return CreateClapPlugin(host, &kDescriptor);
}

const clap_plugin_factory_t kFactory = {PluginCount, PluginDescriptor, CreatePlugin};

// Nothing to prepare or release per module.
bool EntryInit(const char*) { return true; }
void EntryDeinit() {}

// [any thread] The plug-in factory, and the preset-discovery factory under
// its id and the draft id hosts of CLAP 1.1 ask for.
const void* GetFactory(const char* id) {
    if (!id) return nullptr;
    if (std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0) return &kFactory;
    if (std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 ||
        std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return &kClapPresetDiscovery;
    return nullptr;
}

}  // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, EntryInit, EntryDeinit, GetFactory};
