// Where the system keeps the user's folders: one file per system.
#pragma once

#include <filesystem>

namespace presets {

// The user's preset folder. Empty when the environment names no base
// folder.
std::filesystem::path SystemUserFolder();
// The user's cabinet folder, beside the presets, where the editor lists
// impulse-response files. Empty when the environment names no base folder.
std::filesystem::path SystemCabinetFolder();

}  // namespace presets
