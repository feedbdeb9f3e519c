// The state the effect starts from: the saved state, else the effect's
// defaults; then a preset named on the command line, over the rig.
#pragma once

#include <string>
#include <vector>

#include "programs/render/preset_file.h"
#include "programs/standalone/effect_host.h"
#include "programs/standalone/state_store.h"

namespace standalone {

// Whether bytes can be the effect's state: at least the size of its own
// chunk, its leading marker, and only finite numbers in the chunk (a
// cabinet record after it is the effect's to check).
bool LooksLikeState(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& defaults);

// A .fxp program named on the command line, read and checked before
// anything of it is set.
struct StartupPreset {
    render::PresetFile file;
    bool named = false;  // chosen by name from the library, not by a path
};

// Throws std::runtime_error for a preset that cannot be used.
StartupPreset ReadPreset(EffectHost& effect, const std::string& path);
// Loads the preset as the editor's bar does: its sound set, every rig
// control (effect/controls.h) kept as the saved state left it, and the
// cabinet too unless the preset carries one.
void ApplyPreset(EffectHost& effect, const StartupPreset& preset);

// Sets the effect from the saved state, if there is one, with the name and
// changed mark its note keeps when withNote (the note ignored when it is
// none, and when a preset is loaded next). A corrupt one is
// set aside, with a message, and the defaults kept; so they are, with a
// message, when it cannot be set aside (a folder that cannot be written).
// Throws std::runtime_error when the saved state cannot be read.
void RestoreSaved(EffectHost& effect, const StateStore& store, std::vector<std::string>& messages,
                  bool withNote = true);

}  // namespace standalone
