/*
 * Prints a report on a loaded plugin to standard output, one field to a line, followed by a table
 * of its parameters. PrintInfo takes counts, flags and the ID from the AEffect structure and asks
 * the plugin itself for names and versions. Parameters appear with the values they have at that
 * moment.
 */
#include "programs/render/info.h"

#include <cstdio>
#include <string>

#include "programs/render/cabinet_choice.h"
#include "programs/render/text.h"

namespace render {

namespace {

// Bits without an entry in the table are left out and show only in the hexadecimal value PrintInfo
// puts in front. Flags of 0x31 give "editor, replacing, program chunks".
std::string FlagNames(VstInt32 flags) {
    struct Named {
        VstInt32 bit;
        const char* name;
    };
    constexpr Named kNames[] = {{effFlagsHasEditor, "editor"},
                                {effFlagsCanReplacing, "replacing"},
                                {effFlagsProgramChunks, "program chunks"},
                                {effFlagsIsSynth, "synth"},
                                {effFlagsNoSoundInStop, "no sound in stop"},
                                {effFlagsCanDoubleReplacing, "double replacing"}};
    std::string names;
    for (const Named& named : kNames)
        if (flags & named.bit) names += (names.empty() ? "" : ", ") + std::string(named.name);
    return names;
}

template <class... Args>
std::string Format(const char* format, Args... args) {
    // Longer text is cut to 511 characters. The arguments go through C varargs, so a string has to
    // be passed as its c_str().
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

void Line(const char* field, const std::string& value) { std::printf("%-15s %s\n", field, value.c_str()); }

}  // namespace

void PrintInfo(host::PluginInstance& plugin, const std::string& modulePath, int latency) {
    const AEffect& effect = *plugin.Effect();
    char hex[32];
    Line("Module:", modulePath);
    Line("Effect:", plugin.Text(effGetEffectName, 0, '\0'));
    Line("Product:", plugin.Text(effGetProductString, 0, '\0'));
    Line("Vendor:", plugin.Text(effGetVendorString, 0, '\0'));
    Line("Vendor version:", std::to_string(plugin.Dispatch(effGetVendorVersion)));
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(effect.uniqueID));
    // The digits are copied into a string here, so the flags below can reuse the buffer.
    Line("Unique ID:", FourChars(effect.uniqueID) + " (" + hex + ")");
    Line("VST version:", std::to_string(plugin.Dispatch(effGetVstVersion)));
    std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(effect.flags));
    std::string flags = FlagNames(effect.flags);
    Line("Flags:", std::string(hex) + (flags.empty() ? "" : " (" + flags + ")"));
    Line("Inputs:", std::to_string(effect.numInputs));
    Line("Outputs:", std::to_string(effect.numOutputs));
    Line("Programs:", std::to_string(effect.numPrograms));
    Line("Program:", plugin.Text(effGetProgramName, 0, '\0'));
    // An empty description leaves the whole line out.
    if (std::string cabinet = DescribeCabinet(plugin); !cabinet.empty()) Line("Cabinet:", cabinet);
    Line("Latency:", std::to_string(latency) + " samples");
    Line("Parameters:", std::to_string(effect.numParams));
    std::printf("  %-5s %-24s %-12s %s\n", "index", "name", "value", "label");
    for (VstInt32 i = 0; i < effect.numParams; ++i) {
        std::string label = plugin.Text(effGetParamLabel, i, '\0');
        // The strings Text returns live until the end of this statement, so their c_str() pointers
        // hold while Format runs.
        std::string row = Format("%-5d %-24s %-12s %s", i, plugin.Text(effGetParamName, i, '\0').c_str(),
                                 plugin.Text(effGetParamDisplay, i, '\0').c_str(), label.c_str());
        // Trim drops the spaces the padded value column leaves when the label is empty. The row is
        // passed as an argument, not as the format, so a percent sign in a name prints as it is.
        std::printf("  %s\n", Trim(row).c_str());
    }
}

}  // namespace render
