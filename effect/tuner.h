// The tuner: the pitch of the DI, found on the editor's thread from the
// effect's input tap. The audio path only copies the input into the tap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/signal_tap.h"

struct TunerReading {
    bool valid = false;      // a steady pitched tone was found
    double frequency = 0;    // its fundamental, in hertz
    int midi_note = 0;       // the nearest equal-tempered note (A4 = 440 Hz = 69)
    double cents = 0;        // from that note, -50 to +50
    const char* name = "";   // the note's letter, "C", "C#" ... "B"
    int octave = 0;          // scientific pitch: A4 is in octave 4
};

// The lowest and highest fundamentals the tuner reads: a seven-string's
// low A (dropped) to the top of the guitar's range.
inline constexpr double kTunerLowest = 50.0, kTunerHighest = 1400.0;

// The pitch of a stretch of a mono signal: no reading for silence, noise or
// a stretch too short for the lowest note.
TunerReading FindPitch(const float* samples, std::size_t count, double sample_rate);

// The reading the editor shows, kept between passes.
class Tuner {
public:
    // [editor thread] Reads the newest input from the tap (its left channel,
    // the DI) and updates the reading.
    void Update(const SignalTap& tap, double sample_rate);
    const TunerReading& Reading() const { return reading_; }

private:
    std::uint64_t read_ = 0;
    std::vector<float> window_;  // the newest input, oldest first
    TunerReading reading_;
};
