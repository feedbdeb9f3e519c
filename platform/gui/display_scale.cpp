/*
 * Turns plain numbers, dpi values and setting texts into a usable scale; each route ends in
 * Normalise, and 0, which lies outside the valid range, means no answer.
 */
#include "platform/gui/display_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace display_scale {

double Normalise(double scale) {
    if (!std::isfinite(scale) || !(scale > 0)) return 0;
    // 1.3 is 5.2 quarters, which round to 5 and give 1.25; 0.5 is then raised to 1.
    const double quarters = std::round(scale * 4) / 4;
    return std::clamp(quarters, kMinimum, kMaximum);
}

double FromDpi(double dpi) { return std::isfinite(dpi) && dpi > 0 ? Normalise(dpi / 96.0) : 0; }

double FromText(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text) return 0;
    while (*end == ' ') ++end;
    if (*end == '\0') return Normalise(value);
    if (std::strcmp(end, "dpi") == 0) return FromDpi(value);
    return 0;
}

double FromEnvironment() { return FromText(std::getenv(kEnvironmentVariable)); }

}  // namespace display_scale
