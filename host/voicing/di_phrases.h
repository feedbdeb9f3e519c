// Synthesised direct-input guitar phrases for voicing and checking the
// factory presets: plucked strings (a tuned delay loop whose losses set the
// decay and darkening), heard through a magnetic pickup (the comb of its
// place on the string, the resonant low-pass of its coil and cable), and
// played as a player plays: a single-note line, strummed open chords and
// palm-muted chugs. Every phrase is the same on every run (a fixed seed, no
// library randomness), and is scaled so its peak lies at the nominal DI
// level.
#pragma once

#include <string>
#include <vector>

namespace voicing {

// A DI recorded with headroom: peaks about 6 dB below full scale.
constexpr double kNominalPeakDb = -6.0;

struct Phrase {
    std::string name;
    std::vector<float> samples;  // mono, peaking at kNominalPeakDb
};

// The three phrases, in order: "single notes", "chords", "palm mutes".
std::vector<Phrase> Phrases(double rate = 48000.0);

// The phrase moved by db (0 = the nominal level).
std::vector<float> AtLevel(const std::vector<float>& samples, double db);

}  // namespace voicing
