// The preset library as the CLAP plug-in addresses it: a factory preset by
// its load key (its name), a preset file by its path, as CLAP gives paths
// (UTF-8). Both the preset-discovery factory, which lists the library for a
// host's indexer, and the preset-load extension, which loads what the host
// picked, find presets here, so what is listed is what loads.
#pragma once

#include <filesystem>
#include <string>

#include "platform/clap/clap.h"
#include "presets/preset_library.h"

namespace clap_presets {

// [any thread] The factory preset whose load key is `key`: its name,
// exactly. False for none (or no key).
bool FactoryByKey(const char* key, presets::Program& program);

// [any thread] The preset file at `path`, named after the file (its name
// without the extension, as the user folder names its presets). False with
// a message naming the file when it cannot be read or is no preset of the
// preamp; program is then left as it was.
bool ReadFile(const char* path, presets::Program& program, std::string& error);

// [any thread] A path as CLAP gives paths: UTF-8. May throw (no memory).
std::string Utf8(const std::filesystem::path& path);

// [any thread] The user's preset folder as a UTF-8 path; empty when the
// system names none.
std::string UserFolderUtf8();

}  // namespace clap_presets

// The preset-discovery factory, with one provider: the factory library
// inside the plug-in, and the .fxp files of the user's preset folder.
extern const clap_preset_discovery_factory_t kClapPresetDiscovery;

// The plug-in's preset-load extension (clap_preset_load.cpp).
extern const clap_plugin_preset_load_t kClapPresetLoad;
