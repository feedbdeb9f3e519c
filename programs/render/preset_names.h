// Presets by name for the tools: the preamp's factory library and the
// user's preset folder (presets/preset_library.h), beside preset files.
#pragma once

#include <string>

#include "programs/render/preset_file.h"

namespace render {

// Whether a --preset argument names a file rather than a preset: it ends in
// .fxp or .fxb (any case) or holds a path separator, or no preset has that
// name and a file of that name exists.
bool NamesPresetFile(const std::string& argument);

// The factory or user preset of that name (case ignored) as a program file
// of the preamp. Throws Failure naming the argument and how to list the
// names when there is none.
PresetFile NamedPreset(const std::string& name);

// A tag for output file names: the name in lower case, spaces as '_'
// ("Tight Rhythm" gives "tight_rhythm", the factory file's own name).
std::string PresetTag(const std::string& name);

// --list-presets: the factory presets in browsing order, then the user
// folder's, a damaged or foreign file marked as not loadable.
std::string PresetListText();

}  // namespace render
