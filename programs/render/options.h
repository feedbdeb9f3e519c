// The command line: every option the tool takes, parsed into one record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "programs/render/audio_file.h"

namespace render {

struct Options {
    std::vector<std::string> inputs;
    std::string output;                      // -o: a folder, or a file for one input
    std::vector<std::string> params;         // -p NAME=VALUE, in order
    std::string preset;                      // --preset FILE or NAME
    std::string savePreset;                  // --save-preset FILE
    std::optional<std::string> cabinet;      // --cabinet NAME|FILE
    std::string plugin;                      // --plugin PATH; empty for the default module
    std::optional<std::string> programName;  // --name TEXT
    std::optional<SampleFormat> format;      // --format; the input's own when empty
    double tailSeconds = 0.5;
    int jobs = 1;
    bool normalize = false;
    bool force = false;
    bool quiet = false;
    bool info = false;
    bool listPresets = false;                // --list-presets
    bool help = false;
    bool version = false;
};

// Throws UsageError with a one-line reason.
Options ParseOptions(int argc, const char* const* argv);

const char* HelpText();

}  // namespace render
