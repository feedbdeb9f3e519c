// $XDG_DATA_HOME/brumhold/presets, else ~/.local/share/brumhold/presets;
// the cabinets beside them.
#include <cstdlib>

#include "presets/user_folder.h"

namespace presets {

namespace {

std::filesystem::path DataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::filesystem::path(data) / "brumhold";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::filesystem::path(home) / ".local" / "share" / "brumhold";
    return {};
}

}  // namespace

std::filesystem::path SystemUserFolder() {
    const std::filesystem::path data = DataFolder();
    return data.empty() ? data : data / "presets";
}

std::filesystem::path SystemCabinetFolder() {
    const std::filesystem::path data = DataFolder();
    return data.empty() ? data : data / "cabinets";
}

}  // namespace presets
