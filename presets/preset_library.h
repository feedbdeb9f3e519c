// The preset library every format and tool shares: the factory presets
// built into the binary, and the user's presets, one .fxp file each in the
// user's preset folder. Nothing here knows a plug-in format; a format's
// wrapper lists these and restores a preset's state through the same path
// as a host's state restore.
//
// A format's wrapper offers the library through its format's own preset
// mechanism: it lists Factory() (and ListUser(), for a format that shows
// the user's presets), and to load one it restores the program's state as
// a host's state restore does but with the rig controls as they are
// (TZandrelEffect::load_preset, or effSetChunk with the 260 bytes made by
// state_slots::PresetOverRig), names the program after it
// (effSetProgramName), and tells its host that every parameter may have
// changed. StateSlot gives a preset's parameter values by slider slot
// (effect/controls.h) for a format that wants values rather than a state.
//
// [ui thread] Everything here: the user folder is read and written on the
// calling thread, never on the audio path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "presets/preset_codec.h"

namespace presets {

// The factory library in its browsing order (clean to high gain). Made once,
// on the first call, from the files embedded at build time.
const std::vector<Program>& Factory();

// One file of the user folder with the .fxp extension. Its name is the file
// name without the extension, so renaming the file renames the preset. A
// file that is damaged or another plug-in's is listed, not usable, with what
// is wrong, and its state is never used.
struct UserEntry {
    std::string name;
    std::filesystem::path file;
    bool usable = false;
    std::string problem;  // empty when usable
    Program program;      // name as listed; the state only when usable
};

// The user's preset folder: $XDG_DATA_HOME/brumhold/presets (by default
// ~/.local/share/brumhold/presets) on Linux, %APPDATA%\Brumhold\Presets on
// Windows. Empty when the system names no such place.
std::filesystem::path UserFolder();
// The user presets in `folder` (default: UserFolder()), sorted by name
// without regard to case; empty when the folder does not exist.
std::vector<UserEntry> ListUser(const std::filesystem::path& folder = UserFolder());

// Whether a name can be a user preset's: 1 to 27 characters, no control
// character, none of / \ : * ? " < > |, not only dots or spaces, no leading
// or trailing space. On false, why names the rule broken.
bool ValidUserName(const std::string& name, std::string& why);
// The first of "User 1", "User 2", ... that no user preset in the folder has.
std::string FreeUserName(const std::filesystem::path& folder = UserFolder());
// Writes the state as the user preset `name` (replacing one of that name;
// a factory preset's name is refused, so a name finds one preset),
// creating the folder when needed: a temporary file beside it, renamed into
// place, so no half-written preset is ever listed. False with a message
// naming the file and the system's reason on failure.
bool SaveUser(const std::string& name, const State& state, std::string& error,
              const std::filesystem::path& folder = UserFolder());
// The same with the cabinet record the preset carries after its state.
bool SaveUser(const std::string& name, const State& state, const std::vector<unsigned char>& cabinet,
              std::string& error, const std::filesystem::path& folder = UserFolder());

// Whether the folder holds a user preset of that name, without regard to
// case, usable or not: the one SaveUser would replace.
bool UserExists(const std::string& name, const std::filesystem::path& folder = UserFolder());
// The message with the folder written as ".../" and its last two parts, so
// a path in it stays short enough to read in the editor.
std::string ShortenFolder(const std::string& message, const std::filesystem::path& folder = UserFolder());

// What a name finds: a factory preset by name, else a usable user preset by
// name, both without regard to case. Nothing for an unknown name.
std::optional<Program> FindByName(const std::string& name, const std::filesystem::path& folder = UserFolder());

// Reads a preset file by path. False with a message naming the file when it
// cannot be read or is no preset of the preamp.
bool ReadProgramFile(const std::filesystem::path& file, Program& program, std::string& error);

}  // namespace presets
