// The tuner: open strings of six- and seven-string guitars, standard and
// dropped, in tune and a little off, read within a cent at the common rates;
// no reading for silence, noise or tones outside the range; the reading held
// between notes; and a tone read from the effect's input tap as the audio
// path fills it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "effect/tuner.h"
#include "effect/zandrel_effect.h"
#include "support/test_effects.h"

namespace {

double NoteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Uniform values in [-1, 1) from a fixed seed.
struct Noise {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    double Next() {
        state ^= state >> 12, state ^= state << 25, state ^= state >> 27;
        return static_cast<double>((state * 0x2545F4914F6CDD1DULL) >> 11) / 4503599627370496.0 - 1.0;
    }
};

enum class Tone { kSine, kPlucked, kStrongSecond };

// A tone at `rate`, `seconds` of it from `start` seconds after its pluck,
// peaking near 0.5, with white noise 50 dB below full scale. The plucked
// one is a string through a bridge pickup: every harmonic below 10 kHz,
// weighted by the comb of the pluck (a fifth of the way along) and of the
// pickup's place, the higher ones dying sooner, in scattered phases. The
// last has a second harmonic three times its fundamental.
std::vector<float> Make(Tone tone, double frequency, double rate, double seconds = 0.5, double start = 0) {
    struct Partial {
        double harmonic, level, decay, phase;
    };
    std::vector<Partial> partials;
    Noise noise;
    if (tone == Tone::kSine) partials.push_back({1, 1, 0, 0});
    if (tone == Tone::kStrongSecond) partials = {{1, 0.3, 0.5, 0}, {2, 0.9, 0.8, 1}, {3, 0.2, 1.2, 2}};
    if (tone == Tone::kPlucked) {
        for (int h = 1; h * frequency < std::min(10000.0, 0.45 * rate); ++h) {
            const double level = std::sin(std::numbers::pi * h * 0.2) * std::sin(std::numbers::pi * h * 0.13) / h;
            partials.push_back({double(h), level, 1.0 + 0.8 * (h - 1), std::numbers::pi * noise.Next()});
        }
    }
    // Each partial turns (and dies) by a fixed step per sample.
    std::vector<double> mix(static_cast<std::size_t>(seconds * rate));
    for (const Partial& p : partials) {
        const double w = 2 * std::numbers::pi * p.harmonic * frequency;
        std::complex<double> z = p.level * std::polar(std::exp(-p.decay * start), w * start + p.phase);
        const std::complex<double> step = std::exp(std::complex<double>(-p.decay, w) / rate);
        for (double& v : mix) v += z.imag(), z *= step;
    }
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    std::vector<float> out(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<float>(0.5 * mix[i] / peak + 0.00316 * noise.Next() * std::sqrt(3.0));
    return out;
}

const char* ToneName(Tone t) { return t == Tone::kSine ? "sine" : t == Tone::kPlucked ? "plucked" : "strong 2nd"; }

struct Note {
    const char* what;
    int midi;
    const char* name;
    int octave;
};

// The open strings, low to high: a seven-string's low B and dropped A,
// drop D's low D, then the six of standard tuning.
constexpr Note kOpenStrings[] = {{"dropped A1", 33, "A", 1}, {"low B1", 35, "B", 1}, {"drop D2", 38, "D", 2},
                                 {"E2", 40, "E", 2},         {"A2", 45, "A", 2},     {"D3", 50, "D", 3},
                                 {"G3", 55, "G", 3},         {"B3", 59, "B", 3},     {"E4", 64, "E", 4}};
// The top of the range: the 24th fret's E6 and F6 just under 1.4 kHz.
constexpr Note kHighNotes[] = {{"E6", 88, "E", 6}, {"F6", 89, "F", 6}};
constexpr double kRates[] = {44100, 48000, 96000, 192000};
constexpr double kOffsets[] = {0, 3, -3, 20, -20};

// Reads every note at every rate and offset, a while after its pluck (the
// window past the attack), and returns the largest error in cents.
double WorstError(const Note* notes, std::size_t count, Tone tone) {
    double worst = 0;
    PitchScratch scratch;
    for (std::size_t n = 0; n < count; ++n) {
        const Note& note = notes[n];
        for (double rate : kRates) {
            for (double offset : kOffsets) {
                const double f = NoteFrequency(note.midi) * std::pow(2.0, offset / 1200);
                const std::vector<float> x = Make(tone, f, rate, 0.1, 0.3);
                const TunerReading r = FindPitch(x.data(), x.size(), rate, scratch);
                const std::string where = std::string(note.what) + " " + ToneName(tone) + " at " +
                                          std::to_string(int(rate)) + " Hz, " + std::to_string(int(offset)) + " cents";
                EXPECT_TRUE(r.valid) << where;
                if (!r.valid) continue;
                EXPECT_EQ(r.midi_note, note.midi) << where << ": " << r.frequency << " Hz";
                EXPECT_STREQ(r.name, note.name) << where;
                EXPECT_EQ(r.octave, note.octave) << where;
                EXPECT_NEAR(r.frequency, f, f * 0.0006) << where;
                EXPECT_NEAR(r.cents, offset, 1.0) << where;
                if (r.midi_note == note.midi) worst = std::max(worst, std::fabs(r.cents - offset));
            }
        }
    }
    return worst;
}

TEST(Tuner, ReadsOpenStringsInAndOutOfTuneWithinACent) {
    for (Tone tone : {Tone::kSine, Tone::kPlucked}) {
        const double worst = WorstError(kOpenStrings, std::size(kOpenStrings), tone);
        std::printf("open strings, %s: worst %.3f cents\n", ToneName(tone), worst);
    }
}

TEST(Tuner, ReadsTheTopOfTheRangeWithinACent) {
    for (Tone tone : {Tone::kSine, Tone::kPlucked}) {
        const double worst = WorstError(kHighNotes, std::size(kHighNotes), tone);
        std::printf("top of the range, %s: worst %.3f cents\n", ToneName(tone), worst);
    }
}

// A second harmonic far above the fundamental is still the note, not the
// octave above it.
TEST(Tuner, ReadsTheFundamentalUnderAStrongSecondHarmonic) {
    const Note low[] = {{"low B1", 35, "B", 1}, {"E2", 40, "E", 2}, {"G3", 55, "G", 3}};
    WorstError(low, std::size(low), Tone::kStrongSecond);
}

TEST(Tuner, GivesNoReadingWithoutAToneInRange) {
    const double rate = 48000;
    Noise noise;
    std::vector<float> white(4800);
    for (float& v : white) v = static_cast<float>(0.3 * noise.Next());
    std::vector<float> quiet = Make(Tone::kPlucked, 110, rate);
    for (float& v : quiet) v *= 1e-4f;  // under -80 dBFS
    const std::vector<float> silence(4800, 0.0f), offset(4800, 0.25f);
    const std::vector<float> a2 = Make(Tone::kPlucked, 110, rate);
    const struct {
        const char* what;
        std::vector<float> x;
        double rate;
    } cases[] = {
        {"silence", silence, rate},
        {"a constant offset", offset, rate},
        {"white noise", white, rate},
        {"a tone below the gate", quiet, rate},
        {"a sine above the range (not its octave below)", Make(Tone::kSine, 2200, rate), rate},
        {"a sine below the range", Make(Tone::kSine, 38, rate), rate},
        {"a stretch too short for the lowest note", std::vector<float>(a2.begin(), a2.begin() + 1500), rate},
        {"no rate", a2, 0},
        {"a rate too low for the range", a2, 2000},
        {"a rate out of bounds", a2, std::nan("")},
    };
    for (const auto& c : cases) EXPECT_FALSE(FindPitch(c.x.data(), c.x.size(), c.rate).valid) << c.what;
    std::vector<float> broken = a2;
    broken[broken.size() - 1000] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(FindPitch(broken.data(), broken.size(), rate).valid) << "a sample not finite";
    EXPECT_FALSE(FindPitch(nullptr, 4800, rate).valid) << "no samples";
}

TEST(Tuner, NamesNotesWithSharpsInScientificPitch) {
    const struct {
        double frequency;
        int midi;
        const char* name;
        int octave;
    } cases[] = {{440.0, 69, "A", 4}, {82.4069, 40, "E", 2}, {261.6256, 60, "C", 4}, {277.1826, 61, "C#", 4},
                 {246.9417, 59, "B", 3}, {51.9131, 32, "G#", 1}, {1396.913, 89, "F", 6}};
    for (const auto& c : cases) {
        const TunerReading r = NoteOf(c.frequency);
        EXPECT_EQ(r.midi_note, c.midi) << c.frequency;
        EXPECT_STREQ(r.name, c.name) << c.frequency;
        EXPECT_EQ(r.octave, c.octave) << c.frequency;
        EXPECT_NEAR(r.cents, 0, 0.01) << c.frequency;
    }
    EXPECT_NEAR(NoteOf(440.0 * std::pow(2.0, 49.0 / 1200)).cents, 49, 1e-9);
    EXPECT_EQ(NoteOf(440.0 * std::pow(2.0, 49.0 / 1200)).midi_note, 69);
}

// The tap as the audio path fills it, block by block, with the editor
// reading it every few blocks.
struct TappedTone {
    std::unique_ptr<SignalTap> tap = std::make_unique<SignalTap>();
    Tuner tuner;
    double rate = 48000;
    void Play(const std::vector<float>& x, std::size_t block = 256, int blocks_per_pass = 4) {
        std::vector<double> d(block);
        for (std::size_t at = 0, pass = 0; at < x.size(); at += block) {
            const std::size_t n = std::min(block, x.size() - at);
            for (std::size_t i = 0; i < n; ++i) d[i] = x[at + i];
            tap->Write(d.data(), d.data(), n);
            if (++pass % blocks_per_pass == 0) tuner.Update(*tap, rate);
        }
    }
};

TEST(Tuner, HoldsTheReadingBetweenNotesThenLetsItGo) {
    TappedTone t;
    t.Play(Make(Tone::kPlucked, NoteFrequency(45), t.rate, 1.0));
    ASSERT_TRUE(t.tuner.Reading().valid);
    EXPECT_EQ(t.tuner.Reading().midi_note, 45);
    // The window empties of the note after a tenth of a second; the reading
    // stays for the hold after that.
    t.Play(std::vector<float>(static_cast<std::size_t>(0.3 * t.rate), 0.0f));
    ASSERT_TRUE(t.tuner.Reading().valid) << "held";
    EXPECT_EQ(t.tuner.Reading().midi_note, 45);
    t.Play(std::vector<float>(static_cast<std::size_t>(0.2 * t.rate), 0.0f));
    EXPECT_FALSE(t.tuner.Reading().valid) << "let go";
    // The next note shows at once.
    t.Play(Make(Tone::kPlucked, NoteFrequency(50), t.rate, 0.3));
    ASSERT_TRUE(t.tuner.Reading().valid);
    EXPECT_EQ(t.tuner.Reading().midi_note, 50);
}

// Frames the editor missed (a long pass, a stalled window) leave a gap the
// window must not be stitched across; a new rate starts the reading over.
TEST(Tuner, StartsTheWindowOverAfterMissedFramesOrANewRate) {
    TappedTone t;
    t.Play(Make(Tone::kSine, NoteFrequency(40), t.rate, 0.5));
    ASSERT_TRUE(t.tuner.Reading().valid);
    // A second of another note written without a read: only its newest
    // stretch is read, and the reading is that note, in tune.
    t.Play(Make(Tone::kSine, NoteFrequency(45) * std::pow(2.0, 7.0 / 1200), t.rate, 1.0), 256, 1000000);
    t.tuner.Update(*t.tap, t.rate);
    ASSERT_TRUE(t.tuner.Reading().valid);
    EXPECT_EQ(t.tuner.Reading().midi_note, 45);
    EXPECT_NEAR(t.tuner.Reading().cents, 7, 1);
    t.tuner.Update(*t.tap, 96000);
    EXPECT_FALSE(t.tuner.Reading().valid) << "nothing new read at the new rate yet";
}

// The effect's process call fills its input tap (the audio path only
// copies); the tuner reads the tone from it on the editor's side.
TEST(Tuner, ReadsTheToneTheEffectProcesses) {
    for (double rate : {44100.0, 96000.0}) {
        testing_support::Instance<TZandrelEffect> instance;
        ASSERT_TRUE(instance.plugin);
        instance->Open();
        instance->SetSampleRate(static_cast<float>(rate));
        instance->SetBlockSize(512);
        instance->Resume();
        const double f = NoteFrequency(38) * std::pow(2.0, -13.0 / 1200);  // drop D, 13 cents flat
        const std::vector<float> x = Make(Tone::kPlucked, f, rate, 0.6);
        Tuner tuner;
        std::vector<double> left(512), right(512);
        for (std::size_t at = 0; at + 512 <= x.size(); at += 512) {
            for (std::size_t i = 0; i < 512; ++i) left[i] = x[at + i], right[i] = 0.5 * x[at + i];
            double* io[2] = {left.data(), right.data()};
            instance->ProcessDoubleReplacing(io, io, 512);
            tuner.Update(instance.effect->input_tap, rate);
        }
        const TunerReading& r = tuner.Reading();
        ASSERT_TRUE(r.valid) << rate;
        EXPECT_EQ(r.midi_note, 38) << rate;
        EXPECT_STREQ(r.name, "D") << rate;
        EXPECT_EQ(r.octave, 2) << rate;
        EXPECT_NEAR(r.cents, -13, 1) << rate;
    }
}

// The editor reads the tap while the audio thread writes it (the sanitizer
// build runs this under ThreadSanitizer): every reading on the way is the
// tone's or none, and the last one is in tune.
TEST(Tuner, ReadsWhileTheAudioThreadProcesses) {
    testing_support::Instance<TZandrelEffect> instance;
    ASSERT_TRUE(instance.plugin);
    instance->Open();
    instance->SetSampleRate(48000.0f);
    instance->SetBlockSize(256);
    instance->Resume();
    const double f = NoteFrequency(47) * std::pow(2.0, 4.0 / 1200);  // B2, 4 cents sharp
    const std::vector<float> x = Make(Tone::kSine, f, 48000, 1.0);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<double> left(256), right(256);
        for (std::size_t at = 0; at + 256 <= x.size(); at += 256) {
            for (std::size_t i = 0; i < 256; ++i) left[i] = right[i] = x[at + i];
            double* io[2] = {left.data(), right.data()};
            instance->ProcessDoubleReplacing(io, io, 256);
        }
        done = true;
    });
    Tuner tuner;
    int wrong = 0;
    while (!done) {
        tuner.Update(instance.effect->input_tap, 48000);
        if (tuner.Reading().valid && tuner.Reading().midi_note != 47) ++wrong;
    }
    audio.join();
    tuner.Update(instance.effect->input_tap, 48000);
    EXPECT_EQ(wrong, 0);
    ASSERT_TRUE(tuner.Reading().valid);
    EXPECT_EQ(tuner.Reading().midi_note, 47);
    EXPECT_NEAR(tuner.Reading().cents, 4, 1);
}

}  // namespace
