// $XDG_DATA_HOME/brumhold/presets, else ~/.local/share/brumhold/presets.
#include <cstdlib>

#include "presets/user_folder.h"

namespace presets {

std::filesystem::path SystemUserFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::filesystem::path(data) / "brumhold" / "presets";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::filesystem::path(home) / ".local" / "share" / "brumhold" / "presets";
    return {};
}

}  // namespace presets
