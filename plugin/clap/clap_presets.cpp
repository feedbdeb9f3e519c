// Finding presets for the CLAP plug-in, and the preset-discovery factory a
// host's indexer crawls: one provider that declares the .fxp file type, the
// factory library inside the plug-in (each preset under its name, its name
// also its load key) and the user's preset folder, and reads the metadata
// of either. Nothing here throws to the host: a failure is an error the
// indexer is told of.
#include "plugin/clap/clap_presets.h"

#include <cstring>
#include <filesystem>
#include <new>

#include "plugin/clap/clap_plugin.h"

namespace clap_presets {

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool FactoryByKey(const char* key, presets::Program& program) {
    if (!key) return false;
    try {
        for (const presets::Program& p : presets::Factory())
            if (p.name == key) {
                program = p;
                return true;
            }
    } catch (...) {
    }
    return false;
}

bool ReadFile(const char* path, presets::Program& program, std::string& error) {
    if (!path || !*path) {
        error = "no preset file was named";
        return false;
    }
    try {
        const std::string text(path);
        // An invalid UTF-8 path throws on systems that convert it.
        const std::filesystem::path file(std::u8string(text.begin(), text.end()));
        presets::Program read;
        if (!presets::ReadProgramFile(file, read, error)) return false;
        read.name = Utf8(file.stem());
        program = std::move(read);
        return true;
    } catch (...) {
        error = std::string(path) + ": not a path this system can open";
        return false;
    }
}

std::string UserFolderUtf8() {
    try {
        return Utf8(presets::UserFolder());
    } catch (...) {
        return {};
    }
}

}  // namespace clap_presets

namespace {

const clap_preset_discovery_provider_descriptor_t kProviderDescriptor = {
    CLAP_VERSION_INIT, "ostrik.brumhold.presets", "Brumhold presets", "ostrik"};

const clap_universal_plugin_id_t kPreamp = {"clap", kClapPluginId};

const clap_preset_discovery_filetype_t kFileType = {"Brumhold preset", "A program file (.fxp) of the preamp",
                                                    "fxp"};

// One provider made for one indexer.
struct Provider {
    clap_preset_discovery_provider_t provider{};
    const clap_preset_discovery_indexer_t* indexer = nullptr;
};

Provider* ProviderOf(const clap_preset_discovery_provider_t* provider) {
    return provider ? static_cast<Provider*>(provider->provider_data) : nullptr;
}

// [the indexer's thread] The file type, the factory library inside the
// plug-in and the user folder (where the system names one; it need not
// exist yet, the host may watch for it).
bool Init(const clap_preset_discovery_provider_t* provider) {
    Provider* self = ProviderOf(provider);
    if (!self || !self->indexer) return false;
    const clap_preset_discovery_indexer_t* indexer = self->indexer;
    if (indexer->declare_filetype) indexer->declare_filetype(indexer, &kFileType);
    if (!indexer->declare_location) return true;
    const clap_preset_discovery_location_t factory = {CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Factory presets",
                                                      CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
    indexer->declare_location(indexer, &factory);
    const std::string folder = clap_presets::UserFolderUtf8();
    if (!folder.empty()) {
        const clap_preset_discovery_location_t user = {CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, "User presets",
                                                       CLAP_PRESET_DISCOVERY_LOCATION_FILE, folder.c_str()};
        indexer->declare_location(indexer, &user);
    }
    return true;
}

// [the indexer's thread]
void Destroy(const clap_preset_discovery_provider_t* provider) { delete ProviderOf(provider); }

// What a preset of the plug-in says beside its name. The maker made the
// factory library; a preset file is the player's own, whose name no file
// records, so it names no creator.
void Describe(const clap_preset_discovery_metadata_receiver_t* receiver, std::uint32_t flags, bool factory) {
    if (receiver->add_plugin_id) receiver->add_plugin_id(receiver, &kPreamp);
    if (flags && receiver->set_flags) receiver->set_flags(receiver, flags);
    if (factory && receiver->add_creator) receiver->add_creator(receiver, kProviderDescriptor.vendor);
    if (receiver->add_feature) {
        receiver->add_feature(receiver, CLAP_PLUGIN_FEATURE_AUDIO_EFFECT);
        receiver->add_feature(receiver, CLAP_PLUGIN_FEATURE_DISTORTION);
    }
}

void Error(const clap_preset_discovery_metadata_receiver_t* receiver, const std::string& message) {
    if (receiver->on_error) receiver->on_error(receiver, 0, message.c_str());
}

// [the indexer's thread] The plug-in's location: every factory preset in
// browsing order, its name its load key. A file: its one preset, or an
// error for one that is damaged or no preset of the preamp.
bool GetMetadata(const clap_preset_discovery_provider_t* provider, std::uint32_t kind, const char* location,
                 const clap_preset_discovery_metadata_receiver_t* receiver) {
    if (!ProviderOf(provider) || !receiver || !receiver->begin_preset) return false;
    try {
        if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) {
            for (const presets::Program& p : presets::Factory()) {
                if (!receiver->begin_preset(receiver, p.name.c_str(), p.name.c_str())) break;
                Describe(receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, true);
            }
            return true;
        }
        if (kind != CLAP_PRESET_DISCOVERY_LOCATION_FILE) {
            Error(receiver, "no location of this kind holds presets of the preamp");
            return false;
        }
        presets::Program program;
        std::string error;
        if (!clap_presets::ReadFile(location, program, error)) {
            Error(receiver, error);
            return false;
        }
        // The flags are the location's (user, or wherever the host found it).
        if (receiver->begin_preset(receiver, program.name.c_str(), nullptr)) Describe(receiver, 0, false);
        return true;
    } catch (...) {
        Error(receiver, "out of memory while reading the presets");
        return false;
    }
}

// [the indexer's thread] No extensions.
const void* GetExtension(const clap_preset_discovery_provider_t*, const char*) { return nullptr; }

// [any thread]
std::uint32_t Count(const clap_preset_discovery_factory_t*) { return 1; }

// [any thread] Null past the one provider.
const clap_preset_discovery_provider_descriptor_t* Descriptor(const clap_preset_discovery_factory_t*,
                                                              std::uint32_t index) {
    return index == 0 ? &kProviderDescriptor : nullptr;
}

// [any thread] Null for another id, no indexer, or no memory. The provider
// calls the indexer only from init() on.
const clap_preset_discovery_provider_t* Create(const clap_preset_discovery_factory_t*,
                                               const clap_preset_discovery_indexer_t* indexer, const char* id) {
    if (!indexer || !id || std::strcmp(id, kProviderDescriptor.id) != 0) return nullptr;
    auto* self = new (std::nothrow) Provider();
    if (!self) return nullptr;
    self->indexer = indexer;
    clap_preset_discovery_provider_t& p = self->provider;
    p.desc = &kProviderDescriptor;
    p.provider_data = self;
    p.init = Init;
    p.destroy = Destroy;
    p.get_metadata = GetMetadata;
    p.get_extension = GetExtension;
    return &p;
}

}  // namespace

const clap_preset_discovery_factory_t kClapPresetDiscovery = {Count, Descriptor, Create};
