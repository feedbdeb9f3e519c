/*
 * Settles what a --preset argument means and which names it may take. An argument is first classed
 * as a file or a name; a name is then looked up in the library, encoded as a program file and
 * decoded again, so that it ends up as the same PresetFile a file on disk would give.
 */
#include "programs/render/preset_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "programs/render/failure.h"
#include "presets/preset_library.h"

namespace render {

namespace {

// std::tolower is undefined for negative values, so each char passes through unsigned char first.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// u8string yields char8_t units, which are copied one by one into the plain char string the
// listing is built from.
std::string Utf8(const std::filesystem::path& p) {
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

bool NamesPresetFile(const std::string& argument) {
    const std::string lower = Lower(argument);
    if (EndsWith(lower, ".fxp") || EndsWith(lower, ".fxb")) return true;
    if (argument.find('/') != std::string::npos || argument.find('\\') != std::string::npos) return true;
    // A preset's name wins over a file of the same name; such a file can still be reached with a
    // path separator, as in ./name.
    if (presets::FindByName(argument)) return false;
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    return std::filesystem::is_regular_file(argument, ec);
}

PresetFile NamedPreset(const std::string& name) {
    const std::optional<presets::Program> found = presets::FindByName(name);
    if (!found)
        throw UsageError("--preset: no factory or user preset is named '" + name +
                      "' (--list-presets lists them; a file needs its .fxp or .fxb ending)");
    // The file the library writes for it, so its header is the library's own.
    PresetFile preset = DecodePreset(presets::EncodeProgram(*found));
    preset.name = found->name;  // in full: a user file's name may be longer than the file's field
    return preset;
}

std::string PresetTag(const std::string& name) {
    std::string tag = Lower(name);
    std::replace(tag.begin(), tag.end(), ' ', '_');
    return tag;
}

std::string PresetListText() {
    std::string text = "Factory presets:\n";
    for (const presets::Program& p : presets::Factory()) text += "  " + p.name + "\n";
    const std::filesystem::path folder = presets::UserFolder();
    const std::vector<presets::UserEntry> user = presets::ListUser(folder);
    text += "User presets (" + (folder.empty() ? std::string("no folder") : Utf8(folder)) + "):\n";
    if (user.empty()) text += "  (none)\n";
    for (const presets::UserEntry& e : user)
        text += "  " + e.name + (e.usable ? "" : "  [not loadable: " + e.problem + "]") + "\n";
    return text;
}

}  // namespace render
