#include "host/voicing/di_phrases.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace voicing {

namespace {

// The open strings of standard tuning, low E to high E, in hertz.
constexpr double kOpen[6] = {82.41, 110.00, 146.83, 196.00, 246.94, 329.63};

// The bridge pickup's place on the string, as a fraction of its length.
constexpr double kPickupPlace = 0.13;

// A note as played: which string at which fret, when, for how long before
// the player damps it, how hard, and whether the palm rests on the strings.
struct Note {
    double start = 0, length = 0;
    int string = 0, fret = 0;
    double strength = 1;
    bool muted = false;
};

// Uniform values in [-1, 1) from a fixed seed (xorshift64*), the same on
// every platform.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    double Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const std::uint64_t v = state_ * 0x2545F4914F6CDD1DULL;
        return static_cast<double>(v >> 11) / 4503599627370496.0 - 1.0;  // 2^52
    }

private:
    std::uint64_t state_;
};

// One plucked string added into mix: an excitation one period long (a
// noise burst, softened for a gentle pick, with the comb of the pick's
// place) drives a delay loop of the string's period; each pass loses level
// to its decay time and treble to a one-pole low-pass. Damping (the palm,
// or the fretting hand lifting at the note's end) shortens the decay and
// darkens the loop. The pickup reads the loop at two points, its comb.
void Pluck(std::vector<double>& mix, double rate, const Note& note, Noise& noise) {
    const double frequency = kOpen[note.string] * std::pow(2.0, note.fret / 12.0);
    const double period = rate / frequency;
    const double ringing = 4.0 * std::sqrt(kOpen[0] / frequency);  // seconds to fall 60 dB, open
    const double decay = note.muted ? 0.16 : ringing;
    const double darkness = note.muted ? 0.7 : 0.18;
    const double damped = 0.05, dampedDarkness = 0.6;
    auto passGain = [&](double seconds) { return std::pow(10.0, -3.0 * period / (seconds * rate)); };

    // The loop's low-pass delays the wave by about a / (1 - a) samples at
    // the fundamental; the delay line gives the rest, read between samples.
    auto lineDelay = [&](double a) { return period - a / (1 - a); };

    const auto size = static_cast<std::size_t>(period) + 4;
    std::vector<double> line(size, 0.0);
    std::vector<double> excitation(static_cast<std::size_t>(period) + 1);
    const double pickSoftness = 0.65 - 0.45 * note.strength - (note.muted ? 0.0 : 0.1);
    double smooth = 0;
    for (double& e : excitation) {
        smooth = (1 - pickSoftness) * noise.Next() + pickSoftness * smooth;
        e = smooth * note.strength;
    }
    const auto pickComb = static_cast<std::size_t>(std::lround(0.2 * period));
    for (std::size_t i = excitation.size(); i-- > pickComb;) excitation[i] -= excitation[i - pickComb];

    const auto begin = static_cast<std::size_t>(std::lround(note.start * rate));
    const auto release = begin + static_cast<std::size_t>(std::lround(note.length * rate));
    const std::size_t end = std::min(mix.size(), release + static_cast<std::size_t>(0.4 * rate));
    const double pickup = kPickupPlace * period;
    double gain = passGain(decay), a = darkness, delay = lineDelay(a), state = 0;
    std::size_t write = 0;
    auto read = [&](double back) {  // the line's value `back` samples ago, between samples
        const double at = static_cast<double>(write) + static_cast<double>(size) - back;
        const auto i = static_cast<std::size_t>(at);
        const double f = at - static_cast<double>(i);
        return (1 - f) * line[i % size] + f * line[(i + 1) % size];
    };
    for (std::size_t n = begin; n < end; ++n) {
        if (n == release) gain = passGain(damped), a = dampedDarkness, delay = lineDelay(a);
        state = (1 - a) * read(delay) + a * state;
        const std::size_t k = n - begin;
        const double y = (k < excitation.size() ? excitation[k] : 0.0) + gain * state;
        line[write] = y;
        write = (write + 1) % size;
        mix[n] += y - read(pickup + 1);
    }
}

// The pickup's coil and the cable's capacitance: a resonant low-pass
// (4 kHz, Q 1.6), then the DI box's coupling (a 20 Hz high-pass).
void Pickup(std::vector<double>& x, double rate) {
    const double w = 2 * std::numbers::pi * 4000.0 / rate, alpha = std::sin(w) / (2 * 1.6), c = std::cos(w);
    const double a0 = 1 + alpha, b0 = (1 - c) / 2 / a0, b1 = (1 - c) / a0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    const double hp = std::exp(-2 * std::numbers::pi * 20.0 / rate);
    double s1 = 0, s2 = 0, previous = 0, out = 0;
    for (double& v : x) {
        const double y = b0 * v + s1;
        s1 = b1 * v - a1 * y + s2;
        s2 = b0 * v - a2 * y;
        out = hp * (out + y - previous);
        previous = y;
        v = out;
    }
}

// The notes played into the pickup, then scaled so the peak lies at the
// nominal DI level.
Phrase Recorded(std::string name, const std::vector<Note>& notes, double seconds, double rate, std::uint64_t seed) {
    Noise noise(seed);
    std::vector<double> mix(static_cast<std::size_t>(seconds * rate), 0.0);
    for (const Note& n : notes) Pluck(mix, rate, n, noise);
    Pickup(mix, rate);
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    const double scale = peak > 0 ? std::pow(10.0, kNominalPeakDb / 20) / peak : 0.0;
    Phrase phrase{std::move(name), {}};
    phrase.samples.reserve(mix.size());
    for (double v : mix) phrase.samples.push_back(static_cast<float>(v * scale));
    return phrase;
}

// A minor pentatonic run up and down at the fifth fret, eighths at 110
// bpm, each note damped as the next sounds; the last one held.
Phrase SingleNotes(double rate) {
    struct Step { int string, fret, eighths; double strength; };
    const Step line[] = {{0, 5, 1, 0.9}, {0, 8, 1, 0.7}, {1, 5, 1, 0.8}, {1, 7, 1, 0.7}, {2, 5, 1, 0.9},
                         {2, 7, 1, 0.7}, {3, 5, 1, 0.8}, {3, 7, 2, 0.9}, {4, 5, 1, 0.8}, {4, 8, 1, 0.7},
                         {5, 5, 1, 0.9}, {5, 8, 2, 1.0}, {5, 5, 1, 0.7}, {4, 8, 1, 0.8}, {4, 5, 1, 0.7},
                         {3, 7, 1, 0.8}, {3, 5, 2, 0.9}, {2, 7, 1, 0.7}, {2, 5, 1, 0.8}, {1, 7, 5, 1.0}};
    const double eighth = 60.0 / 110 / 2;
    std::vector<Note> notes;
    double t = 0.05;
    for (const Step& s : line) {
        notes.push_back({t, s.eighths * eighth * 0.95, s.string, s.fret, s.strength, false});
        t += s.eighths * eighth;
    }
    return Recorded("single notes", notes, t + 0.6, rate, 0x51a9e1);
}

// Open chords (E minor, C, G, D) strummed at 90 bpm: down on the beat,
// down and up on the second; a downstroke sweeps low to high, an
// upstroke the top four strings high to low, lighter. A string rings until
// it is struck again or the chord changes; the last chord is left ringing.
Phrase Chords(double rate) {
    const int shapes[4][6] = {{0, 2, 2, 0, 0, 0}, {-1, 3, 2, 0, 1, 0}, {3, 2, 0, 0, 0, 3}, {-1, -1, 0, 2, 3, 2}};
    const double eighth = 60.0 / 90 / 2, sweep = 0.011;
    struct Stroke { double at; bool down; double strength; };
    const Stroke pattern[] = {{0, true, 1.0}, {2, true, 0.8}, {3, false, 0.6}};
    Noise humanise(0xc40d5);
    std::vector<Note> notes;
    const int chords = 5;  // the four, then E minor again, ringing
    const double bar = 4 * eighth;
    for (int c = 0; c < chords; ++c) {
        const int* shape = shapes[c % 4];
        const bool last = c == chords - 1;
        for (const Stroke& s : pattern) {
            if (last && s.at > 0) break;
            const double at = 0.05 + c * bar + s.at * eighth + 0.002 * (1 + humanise.Next());  // late, never early
            int k = 0;
            for (int i = 0; i < 6; ++i) {
                const int string = s.down ? i : 5 - i;
                if (shape[string] < 0 || (!s.down && string < 2)) continue;
                const double start = at + sweep * k++;
                notes.push_back({start, 0, string, shape[string], s.strength * (0.9 + 0.1 * humanise.Next()), false});
            }
        }
    }
    // Each note lasts until its string sounds again, or its chord's end.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const int chord = static_cast<int>((notes[i].start - 0.05) / bar + 1e-6);
        double until = chord == chords - 1 ? notes[i].start + 2.5 : 0.05 + (chord + 1) * bar;
        for (std::size_t j = i + 1; j < notes.size(); ++j)
            if (notes[j].string == notes[i].string) {
                until = std::min(until, notes[j].start);
                break;
            }
        notes[i].length = until - notes[i].start;
    }
    return Recorded("chords", notes, 0.05 + (chords - 1) * bar + 3.0, rate, 0xc40d);
}

// A riff at 140 bpm: palm-muted E5 chugs in eighths and sixteenths, broken
// by open G5 and A5 hits that ring a quarter, and an open E5 to close.
Phrase PalmMutes(double rate) {
    struct Hit { double at, eighths; int root; bool muted; double strength; };  // root: fret on the low E
    const Hit riff[] = {
        {0, 1, 0, true, 1.0},   {1, 1, 0, true, 0.8},   {2, 0.5, 0, true, 0.9}, {2.5, 0.5, 0, true, 0.8},
        {3, 1, 0, true, 0.9},   {4, 1, 0, true, 0.8},   {5, 1, 0, true, 0.9},   {6, 2, 3, false, 1.0},
        {8, 1, 0, true, 1.0},   {9, 0.5, 0, true, 0.8}, {9.5, 0.5, 0, true, 0.8}, {10, 1, 0, true, 0.9},
        {11, 1, 0, true, 0.8},  {12, 2, 5, false, 1.0}, {14, 2, 3, false, 0.9},  {16, 1, 0, true, 1.0},
        {17, 1, 0, true, 0.8},  {18, 0.5, 0, true, 0.9}, {18.5, 0.5, 0, true, 0.8}, {19, 1, 0, true, 0.9},
        {20, 1, 0, true, 0.9},  {21, 1, 0, true, 0.8},  {22, 6, 0, false, 1.0}};
    const double eighth = 60.0 / 140 / 2;
    Noise humanise(0x9a1e);
    std::vector<Note> notes;
    for (const Hit& h : riff) {
        const double at = 0.05 + h.at * eighth;
        for (int i = 0; i < 3; ++i) {  // root, fifth, octave on the low three strings
            const int fret = h.root + (i == 0 ? 0 : 2);
            notes.push_back({at + 0.006 * i, h.eighths * eighth * 0.92 - 0.006 * i, i, fret,
                             h.strength * (0.92 + 0.08 * humanise.Next()), h.muted});
        }
    }
    return Recorded("palm mutes", notes, 0.05 + 28 * eighth + 0.5, rate, 0x9a1);
}

}  // namespace

std::vector<Phrase> Phrases(double rate) { return {SingleNotes(rate), Chords(rate), PalmMutes(rate)}; }

std::vector<float> AtLevel(const std::vector<float>& samples, double db) {
    const double gain = std::pow(10.0, db / 20);
    std::vector<float> out;
    out.reserve(samples.size());
    for (float v : samples) out.push_back(static_cast<float>(v * gain));
    return out;
}

}  // namespace voicing
