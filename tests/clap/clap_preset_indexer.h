// A host's preset indexer for the tests: takes the preset-discovery factory
// from the module's entry, makes its provider as an indexer does, records
// what the provider declares, and reads a location's metadata into a list
// of presets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clap_test_host.h"

namespace claptest {

struct DeclaredLocation {
    std::uint32_t flags = 0;
    std::string name;
    std::uint32_t kind = 0;
    bool hasLocation = false;
    std::string location;
};

// One preset as the provider described it.
struct FoundPreset {
    std::string name;
    bool hasKey = false;
    std::string key;
    std::vector<std::pair<std::string, std::string>> pluginIds;  // abi, id
    std::uint32_t flags = 0;
    bool flagsSet = false;
    std::vector<std::string> creators, features;
};

// What one get_metadata call gave.
struct Metadata {
    bool result = false;
    std::vector<FoundPreset> presets;
    std::vector<std::string> errors;
    std::size_t stopAfter = SIZE_MAX;  // begin_preset refuses past this many
};

class Indexer {
public:
    Indexer() {
        indexer_.clap_version = CLAP_VERSION;
        indexer_.name = "brumhold clap tests";
        indexer_.indexer_data = this;
        indexer_.declare_filetype = [](const clap_preset_discovery_indexer_t* i,
                                       const clap_preset_discovery_filetype_t* type) {
            Of(i).filetypes.push_back({type->name ? type->name : "",
                                       type->file_extension ? type->file_extension : ""});
            return true;
        };
        indexer_.declare_location = [](const clap_preset_discovery_indexer_t* i,
                                       const clap_preset_discovery_location_t* l) {
            Of(i).locations.push_back(
                {l->flags, l->name ? l->name : "", l->kind, l->location != nullptr, l->location ? l->location : ""});
            return true;
        };
        indexer_.declare_soundpack = [](const clap_preset_discovery_indexer_t* i,
                                        const clap_preset_discovery_soundpack_t*) {
            Of(i).soundpacks++;
            return true;
        };
        indexer_.get_extension = [](const clap_preset_discovery_indexer_t*, const char*) -> const void* {
            return nullptr;
        };
    }
    ~Indexer() {
        if (provider_) provider_->destroy(provider_);
    }
    Indexer(const Indexer&) = delete;
    Indexer& operator=(const Indexer&) = delete;

    static const clap_preset_discovery_factory_t* Factory(const char* id = CLAP_PRESET_DISCOVERY_FACTORY_ID) {
        const clap_plugin_entry_t* entry = ClapModule::Shared().Entry();
        return entry ? static_cast<const clap_preset_discovery_factory_t*>(entry->get_factory(id)) : nullptr;
    }
    const clap_preset_discovery_indexer_t* Record() const { return &indexer_; }

    // Makes the factory's first provider and initialises it.
    bool Start() {
        const clap_preset_discovery_factory_t* factory = Factory();
        if (!factory || factory->count(factory) < 1) return false;
        const clap_preset_discovery_provider_descriptor_t* descriptor = factory->get_descriptor(factory, 0);
        if (!descriptor) return false;
        provider_ = factory->create(factory, &indexer_, descriptor->id);
        return provider_ && provider_->init(provider_);
    }

    Metadata Read(std::uint32_t kind, const char* location, std::size_t stopAfter = SIZE_MAX) {
        Metadata metadata;
        metadata.stopAfter = stopAfter;
        clap_preset_discovery_metadata_receiver_t receiver{};
        receiver.receiver_data = &metadata;
        receiver.on_error = [](const clap_preset_discovery_metadata_receiver_t* r, std::int32_t, const char* message) {
            M(r).errors.push_back(message ? message : "");
        };
        receiver.begin_preset = [](const clap_preset_discovery_metadata_receiver_t* r, const char* name,
                                   const char* key) {
            if (M(r).presets.size() >= M(r).stopAfter) return false;
            FoundPreset preset;
            preset.name = name ? name : "";
            preset.hasKey = key != nullptr;
            preset.key = key ? key : "";
            M(r).presets.push_back(preset);
            return true;
        };
        receiver.add_plugin_id = [](const clap_preset_discovery_metadata_receiver_t* r,
                                    const clap_universal_plugin_id_t* id) {
            Last(r).pluginIds.push_back({id->abi, id->id});
        };
        receiver.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        receiver.set_flags = [](const clap_preset_discovery_metadata_receiver_t* r, std::uint32_t flags) {
            Last(r).flags = flags;
            Last(r).flagsSet = true;
        };
        receiver.add_creator = [](const clap_preset_discovery_metadata_receiver_t* r, const char* creator) {
            Last(r).creators.push_back(creator);
        };
        receiver.set_description = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        receiver.set_timestamps = [](const clap_preset_discovery_metadata_receiver_t*, clap_timestamp_t,
                                     clap_timestamp_t) {};
        receiver.add_feature = [](const clap_preset_discovery_metadata_receiver_t* r, const char* feature) {
            Last(r).features.push_back(feature);
        };
        receiver.add_extra_info = [](const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {};
        metadata.result = provider_->get_metadata(provider_, kind, location, &receiver);
        return metadata;
    }

    std::vector<std::pair<std::string, std::string>> filetypes;  // name, extension
    std::vector<DeclaredLocation> locations;
    int soundpacks = 0;

private:
    static Indexer& Of(const clap_preset_discovery_indexer_t* i) { return *static_cast<Indexer*>(i->indexer_data); }
    static Metadata& M(const clap_preset_discovery_metadata_receiver_t* r) {
        return *static_cast<Metadata*>(r->receiver_data);
    }
    // Metadata arrives only after a begin_preset; a stray call lands in a
    // preset of its own, which the tests then see.
    static FoundPreset& Last(const clap_preset_discovery_metadata_receiver_t* r) {
        if (M(r).presets.empty()) {
            FoundPreset stray;
            stray.name = "(before any preset)";
            M(r).presets.push_back(stray);
        }
        return M(r).presets.back();
    }
    clap_preset_discovery_indexer_t indexer_{};
    const clap_preset_discovery_provider_t* provider_ = nullptr;
};

}  // namespace claptest
