// --cabinet NAME|FILE: the cabinet the program starts with, over the saved
// state and a --preset. NAME is the Cabinet control's name for a built-in
// cabinet or Off (case ignored); anything else is an impulse-response file,
// read before the program joins the server and played as the User cabinet.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "effect/cabinet/user_impulse.h"
#include "programs/standalone/effect_host.h"

namespace standalone {

// A --cabinet file that cannot be used: a command-line error (exit 2).
struct CabinetRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct StartupCabinet {
    int choice = 0;                                    // the Cabinet control's value
    std::shared_ptr<const cabinet::UserImpulse> user;  // the file's IR, for User
};

// Throws CabinetRefused naming the file and the reason. notes gets what
// loading the file changed, one line each.
StartupCabinet ReadCabinet(const std::string& argument, std::vector<std::string>& notes);

// [main thread] Sets the IR (when a file gave one), then the Cabinet control.
void ApplyCabinet(EffectHost& effect, const StartupCabinet& cabinet);

}  // namespace standalone
