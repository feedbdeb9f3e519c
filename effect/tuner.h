// The tuner: the pitch of the DI, found on the editor's thread from the
// effect's input tap. The audio path only copies the input into the tap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/signal_tap.h"

namespace cabinet {
class RealFft;
}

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

// The working memory of a pitch search, kept by a caller that searches
// often so that no search allocates once the sizes are known.
struct PitchScratch {
    std::size_t size = 0;  // the transform's length
    std::shared_ptr<const cabinet::RealFft> fft;
    std::vector<double> signal, padded, correlation, re, im, work_re, work_im, nsdf;
};

// The pitch of a stretch of a mono signal: no reading for silence, noise or
// a stretch too short for the lowest note. Of a long stretch only the
// newest tenth of a second counts.
TunerReading FindPitch(const float* samples, std::size_t count, double sample_rate);
TunerReading FindPitch(const float* samples, std::size_t count, double sample_rate, PitchScratch& scratch);

// The nearest note to a frequency, with the offset from it in cents.
TunerReading NoteOf(double frequency);

// The reading the editor shows, kept between passes.
class Tuner {
public:
    // [editor thread] Reads the newest input from the tap (its left channel,
    // the DI) and updates the reading. A reading is held a moment after the
    // tone is lost (between notes, through the next note's attack).
    void Update(const SignalTap& tap, double sample_rate);
    const TunerReading& Reading() const { return reading_; }

    // How long a reading is held once no tone is found, in seconds of input.
    static constexpr double kHoldSeconds = 0.3;

private:
    std::uint64_t read_ = 0;
    std::vector<float> window_;  // the newest input, oldest first
    TunerReading reading_;
    double rate_ = 0;                // the rate the window was read at
    std::uint64_t since_tone_ = 0;   // frames read since a tone was last found
    std::vector<float> chunk_;       // one read from the tap
    PitchScratch scratch_;
};
