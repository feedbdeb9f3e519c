// The state the effect starts from: a preset named on the command line,
// else the saved state, else the effect's defaults.
#pragma once

#include <string>
#include <vector>

#include "programs/standalone/effect_host.h"
#include "programs/standalone/state_store.h"

namespace standalone {

// Whether bytes can be the effect's state: the size and leading marker of
// its own chunk, and only finite numbers.
bool LooksLikeState(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& defaults);

// Sets the effect from a .fxp program; throws std::runtime_error for a
// preset that cannot be used.
void ApplyPreset(EffectHost& effect, const std::string& path);

// Sets the effect from the saved state, if there is one, with the name and
// changed mark its note keeps (the note ignored when it is none). A corrupt one is
// set aside, with a message, and the defaults kept; so they are, with a
// message, when it cannot be set aside (a folder that cannot be written).
// Throws std::runtime_error when the saved state cannot be read.
void RestoreSaved(EffectHost& effect, const StateStore& store, std::vector<std::string>& messages);

}  // namespace standalone
