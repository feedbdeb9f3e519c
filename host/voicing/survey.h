// The factory library's voicing, measured: every preset's render of every
// DI phrase at the nominal DI level and at the levels around it, each as
// integrated loudness and peak. The voicing tool prints it; the voicing
// tests hold it to the library's goals.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/vst_module.h"
#include "host/voicing/di_phrases.h"
#include "host/voicing/loudness.h"
#include "presets/preset_codec.h"

namespace voicing {

// DI levels against the nominal one, in dB: a quieter and a hotter player,
// and the headroom level, 6 dB above nominal.
constexpr std::array<double, 4> kLevelsDb = {-3, 0, 3, 6};
constexpr std::size_t kNominal = 1, kHeadroom = 3;

struct PresetFigures {
    std::string name;
    std::vector<std::array<Loudness, kLevelsDb.size()>> phrases;  // in the order of Phrases()
};

struct Survey {
    std::vector<std::string> phrases;
    std::vector<PresetFigures> presets;  // in the programs' order

    // The loudness spread (loudest less quietest, LU) over the presets for
    // one phrase at one level.
    double Spread(std::size_t phrase, std::size_t level) const;
    // The largest peak over every preset and phrase at one level.
    double Peak(std::size_t level) const;
};

// Renders every program through the module's entry point, a few presets at
// once. False with a reason when a render or a measurement fails.
bool Run(host::EntryProc entry, const std::vector<presets::Program>& programs, Survey& survey, std::string& error,
         double rate = 48000.0);

}  // namespace voicing
