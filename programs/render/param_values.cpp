/*
 * Turns one -p setting into a parameter index and a value in 0..1, and sets it on the plug-in. The
 * text is split at the first '=', the name is looked up before the value is read, and the value
 * then takes one of two ways: a plain number is used directly, other text is searched for among
 * the values the plug-in displays. Errors quote the setting as given.
 */
#include "programs/render/param_values.h"

#include <optional>

#include "programs/render/display_search.h"
#include "programs/render/failure.h"
#include "programs/render/text.h"

namespace render {

namespace {

// Names the tool also takes for parameters the plug-in lists otherwise: the
// preamp lists its mid-range control as "Midddle".
struct Alias {
    const char* name;
    const char* listed;
};
constexpr Alias kAliases[] = {{"Middle", "Midddle"}};

std::optional<VstInt32> FindListed(host::PluginInstance& plugin, const std::string& name) {
    const VstInt32 count = plugin.Effect()->numParams;
    // Names are trimmed before comparing, and the first match wins when the plug-in lists a name
    // twice.
    for (VstInt32 i = 0; i < count; ++i)
        if (EqualNoCase(Trim(plugin.Text(effGetParamName, i, '\0')), name)) return i;
    return std::nullopt;
}

VstInt32 FindParam(host::PluginInstance& plugin, const std::string& setting, const std::string& name) {
    const VstInt32 count = plugin.Effect()->numParams;
    // Listed names come first, so a plug-in that itself lists an alias or a number as a name keeps
    // that meaning.
    if (std::optional<VstInt32> index = FindListed(plugin, name)) return *index;
    for (const Alias& alias : kAliases)
        if (EqualNoCase(name, alias.name))
            if (std::optional<VstInt32> index = FindListed(plugin, alias.listed)) return *index;
    bool digits = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
        // Nine digits at most stay below 2^31, so stoi cannot overflow; the length is tested first
        // for that reason.
        if (name.size() <= 9 && std::stoi(name) < count) return std::stoi(name);
        throw UsageError("-p " + setting + ": no parameter has index " + name + " (the plug-in has " +
                         std::to_string(count) + ")");
    }
    std::string names;
    for (VstInt32 i = 0; i < count; ++i) names += (i ? ", " : "") + Trim(plugin.Text(effGetParamName, i, '\0'));
    throw UsageError("-p " + setting + ": unknown parameter '" + name + "' (the plug-in has: " + names + ")");
}

}  // namespace

std::pair<VstInt32, float> ResolveParam(host::PluginInstance& plugin, const std::string& setting) {
    std::size_t equals = setting.find('=');
    if (equals == std::string::npos) throw UsageError("-p " + setting + ": expected NAME=VALUE");
    std::string name = Trim(std::string_view(setting).substr(0, equals));
    std::string value = Trim(std::string_view(setting).substr(equals + 1));
    VstInt32 index = FindParam(plugin, setting, name);
    // Both sides are trimmed, so "Gain=" and "Gain=@ " end up here.
    if (value.empty() || value == "@") throw UsageError("-p " + setting + ": no value given");

    if (value.front() != '@') {
        if (std::optional<double> normalised = ParsePlainNumber(value)) {
            // -p Gain=5 is refused here with the hint Gain=@5, since a bare number is not read as
            // a displayed value.
            if (*normalised < 0.0 || *normalised > 1.0) {
                throw UsageError("-p " + setting + ": a normalised value lies within 0..1 (for a shown value write " +
                                 name + "=@" + value + ")");
            }
            auto result = static_cast<float>(*normalised);
            plugin.SetParameter(index, result);
            return {index, result};
        }
    }
    std::string shown = value.front() == '@' ? Trim(std::string_view(value).substr(1)) : value;
    DisplayMatch match(shown, plugin.Text(effGetParamLabel, index, '\0'));
    std::optional<float> found = FindDisplayValue(plugin, index, match);
    if (!found) {
        std::string paramName = Trim(plugin.Text(effGetParamName, index, '\0'));
        std::string range = DescribeRange(plugin, index, match);
        throw UsageError("-p " + setting + ": " + paramName + " never shows " + shown + " (" + range + ")");
    }
    // The found value is set explicitly, so the instance ends on it whatever position the search
    // left.
    plugin.SetParameter(index, *found);
    return {index, *found};
}

}  // namespace render
