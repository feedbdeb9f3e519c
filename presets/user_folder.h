// Where the system keeps the user's preset folder: one file per system.
#pragma once

#include <filesystem>

namespace presets {

// Empty when the environment names no base folder.
std::filesystem::path SystemUserFolder();

}  // namespace presets
