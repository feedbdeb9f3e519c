// The tuner on a played line: the synthesised DI's single-note phrase
// (plucked strings through a pickup, each note damped as the next is
// picked), read from a tap the way the editor reads it. The tuner shows
// exactly the line's notes in order, nothing between them, each in tune.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "effect/tuner.h"
#include "host/voicing/di_phrases.h"

namespace {

// A minor pentatonic run from A2 up to C5 and down to E3.
constexpr int kLine[] = {45, 48, 50, 52, 55, 57, 60, 62, 64, 67, 69, 72, 69, 67, 64, 62, 60, 57, 55, 52};

TEST(TunerOnAPhrase, ShowsEachNoteOfALineInTurnAndInTune) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const std::vector<float> x = voicing::Phrases(rate).front().samples;
        auto tap = std::make_unique<SignalTap>();
        Tuner tuner;
        std::vector<int> shown;
        double worst = 0;
        std::vector<double> block(256);
        for (std::size_t at = 0, pass = 0; at + block.size() <= x.size(); at += block.size()) {
            for (std::size_t i = 0; i < block.size(); ++i) block[i] = x[at + i];
            tap->Write(block.data(), block.data(), block.size());
            if (++pass % 4) continue;
            tuner.Update(*tap, rate);
            const TunerReading& r = tuner.Reading();
            if (!r.valid) continue;
            if (shown.empty() || shown.back() != r.midi_note) shown.push_back(r.midi_note);
            worst = std::max(worst, std::fabs(r.cents));
        }
        EXPECT_EQ(shown, std::vector<int>(std::begin(kLine), std::end(kLine))) << rate;
        EXPECT_LT(worst, 1.0) << rate;
    }
}

}  // namespace
