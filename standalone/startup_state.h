// The state the effect starts from: a preset named on the command line,
// else the saved state, else the effect's defaults.
#pragma once

#include <string>
#include <vector>

#include "standalone/effect_host.h"
#include "standalone/state_store.h"

namespace standalone {

// Whether bytes can be the effect's state: the size and leading marker of
// its own chunk, and only finite numbers.
bool LooksLikeState(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& defaults);

// Throws std::runtime_error for a preset that cannot be used; a corrupt
// saved state is set aside, with a message, and the defaults kept.
void RestoreState(EffectHost& effect, const StateStore& store, const std::string* presetPath,
                  std::vector<std::string>& messages);

}  // namespace standalone
