// Font lookup through fontconfig. After substitution the pattern's family
// list holds the requested name and, with the same strong binding, the
// metric-compatible aliases the configuration declares for it; generic
// fallbacks (sans-serif and what it expands to) are bound weakly. A match
// counts only when one of its family names is among the strong ones.
//
// The lookups use a configuration of their own rather than the process's
// default one, which a host may be using too; it is released when the
// module is unloaded or the process ends.
#include <fontconfig/fontconfig.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/gui/font_lookup.h"
#include "platform/gui/geometry.h"

namespace {

// The configuration, loaded on first use. Trivially destructible, so it
// stays readable after ConfigRelease has run at exit.
struct ConfigState {
    FcConfig* config;
    bool loaded;
    bool released;
};
ConfigState configState{nullptr, false, false};
std::mutex configMutex;  // guards configState and every fontconfig call

struct ConfigRelease {
    ~ConfigRelease() {
        const std::lock_guard<std::mutex> lock(configMutex);
        if (configState.config) FcConfigDestroy(configState.config);
        configState.config = nullptr;
        configState.released = true;
    }
} configRelease;

FcConfig* Config() {
    if (!configState.loaded && !configState.released) {
        configState.loaded = true;
        configState.config = FcInitLoadConfigAndFonts();
    }
    return configState.config;
}

struct PatternFree {
    FcPattern* pattern;
    ~PatternFree() {
        if (pattern) FcPatternDestroy(pattern);
    }
};

}  // namespace

bool FindFont(const std::string& family, int style, FontSource& source) {
    source = FontSource{};
    if (family.empty() || family.find('\0') != std::string::npos) return false;
    const std::lock_guard<std::mutex> lock(configMutex);
    FcConfig* config = Config();
    if (!config) return false;

    const PatternFree request{FcPatternCreate()};
    if (!request.pattern) return false;
    FcPatternAddString(request.pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (style & kBoldFace) FcPatternAddInteger(request.pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (style & kItalicFace) FcPatternAddInteger(request.pattern, FC_SLANT, FC_SLANT_ITALIC);
    if (!FcConfigSubstitute(config, request.pattern, FcMatchPattern)) return false;
    FcDefaultSubstitute(request.pattern);

    std::vector<std::string> accepted{family};
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(request.pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        if (value.type == FcTypeString && binding == FcValueBindingStrong) {
            accepted.emplace_back(reinterpret_cast<const char*>(value.u.s));
        }
    }

    FcResult result = FcResultNoMatch;
    const PatternFree match{FcFontMatch(config, request.pattern, &result)};
    if (!match.pattern || result != FcResultMatch) return false;
    bool found = false;
    FcChar8* name = nullptr;
    for (int i = 0; !found && FcPatternGetString(match.pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        for (const std::string& candidate : accepted) {
            if (FontNameMatches(candidate, reinterpret_cast<const char*>(name))) found = true;
        }
    }
    FcChar8* file = nullptr;
    if (!found || FcPatternGetString(match.pattern, FC_FILE, 0, &file) != FcResultMatch) return false;
    source.file = reinterpret_cast<const char*>(file);
    return true;
}
