// The standalone program's command line.
#pragma once

#include <optional>
#include <string>

#include "programs/standalone/footswitch.h"
#include "programs/standalone/jack_client.h"

namespace standalone {

struct Options {
    Connections connections;
    FootswitchSettings footswitch;
    bool headless = false;
    std::optional<std::string> preset;  // a .fxp file, or a factory or user preset by name
    std::optional<std::string> cabinet;  // a built-in cabinet by name, or an impulse-response file
    bool listPresets = false;
    bool help = false;
};

// Throws std::invalid_argument with one line for the user.
Options ParseOptions(int argc, char** argv);
const char* Usage();

}  // namespace standalone
