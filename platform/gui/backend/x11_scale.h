// The desktop's scale on X11: the font resolution the desktop publishes as
// Xft.dpi in the X resource database (96 is scale 1, 192 scale 2).
#pragma once

#include <cstdlib>
#include <cstring>
#include <string_view>

#include <X11/Xlib.h>

#include "platform/gui/display_scale.h"

namespace x11_scale {

// The scale an X resource text names with its Xft.dpi line; 0 without one.
inline double ScaleOfResources(const char* resources) {
    if (!resources) return 0;
    std::string_view rest(resources);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        constexpr std::string_view kName = "Xft.dpi";
        if (line.substr(0, kName.size()) != kName) continue;
        line.remove_prefix(kName.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.front() != ':') continue;
        line.remove_prefix(1);
        char number[32] = {};
        line.copy(number, sizeof number - 1);
        char* after = nullptr;
        const double dpi = std::strtod(number, &after);
        if (after != number) return display_scale::FromDpi(dpi);
    }
    return 0;
}

// The desktop's scale on this connection; 0 when it publishes none.
inline double DesktopScale(Display* display) {
    return display ? ScaleOfResources(XResourceManagerString(display)) : 0;
}

}  // namespace x11_scale
