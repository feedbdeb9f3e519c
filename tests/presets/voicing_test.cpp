// The factory library as a player hears it: the demo's DI phrase
// (tools/make_di.py) rendered through every preset by the render tool, by
// name, and measured: no two sound alike. (Their loudness and headroom are
// held on the synthesised DI phrases by loudness_test.cpp.)
//
// "Alike" is measured on two things a player hears first when stepping
// through presets at matched loudness: the tone (the render's level in ten
// octave bands from 31 Hz to 16 kHz, each relative to the render's whole
// level) and the drive (the crest factor, peak over RMS, which falls as the
// stages clip harder). Two presets are alike when their band levels differ
// by less than 1.5 dB RMS across the bands and their crest factors by less
// than 1.5 dB.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "presets/preset_library.h"
#include "run_support.h"

namespace {

namespace fs = std::filesystem;
using preset_tests::RunCommand;

constexpr double kAlikeToneDb = 1.5, kAlikeCrestDb = 1.5;
constexpr int kBands = 10;  // octaves centred on 31.25 Hz ... 16 kHz

struct Measured {
    double peak = 0, rms_db = 0, crest_db = 0;
    double bands_db[kBands] = {};
};

double Db(double v) { return 20 * std::log10(std::max(v, 1e-12)); }

// Band level through a second-order band-pass one octave wide (unity gain
// at its centre), run twice for steeper skirts.
double BandRms(const std::vector<float>& x, double rate, double centre) {
    const double w = 2 * M_PI * centre / rate, q = std::sqrt(2.0), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha, b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w) / a0,
                 a2 = (1 - alpha) / a0;
    double s1[2] = {}, s2[2] = {}, sum = 0;
    for (float sample : x) {
        double v = sample;
        for (int pass = 0; pass < 2; ++pass) {  // direct form II transposed
            const double y = b0 * v + s1[pass];
            s1[pass] = -a1 * y + s2[pass];
            s2[pass] = b2 * v - a2 * y;
            v = y;
        }
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(x.size()));
}

Measured Measure(const fs::path& file) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << file;
    Measured m;
    if (!f) return m;
    std::vector<float> all(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    std::vector<float> left(static_cast<std::size_t>(info.frames));
    for (sf_count_t i = 0; i < info.frames; ++i) left[i] = all[static_cast<std::size_t>(i * info.channels)];
    double sum = 0;
    for (float v : left) {
        m.peak = std::max(m.peak, static_cast<double>(std::fabs(v)));
        sum += double(v) * v;
    }
    const double rms = std::sqrt(sum / static_cast<double>(left.size()));
    m.rms_db = Db(rms);
    m.crest_db = Db(m.peak) - m.rms_db;
    for (int b = 0; b < kBands; ++b) m.bands_db[b] = Db(BandRms(left, info.samplerate, 31.25 * std::pow(2, b))) - m.rms_db;
    return m;
}

double ToneDistance(const Measured& a, const Measured& b) {
    double sum = 0;
    for (int k = 0; k < kBands; ++k) sum += (a.bands_db[k] - b.bands_db[k]) * (a.bands_db[k] - b.bands_db[k]);
    return std::sqrt(sum / kBands);
}

struct Voicing : ::testing::Test {
    static void SetUpTestSuite() {
        folder = fs::temp_directory_path() / ("brumhold-voicing-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);  // no user preset shadows a factory name
        const fs::path di = folder / "di.wav";
        auto made = RunCommand({PYTHON, BRUMHOLD_SOURCE_DIR "/tools/make_di.py", di.string()});
        ASSERT_EQ(made.status, 0) << made.out;
        for (const presets::Program& p : presets::Factory()) {
            const fs::path out = folder / (p.name + ".wav");
            auto ran = RunCommand({RENDER_TOOL, "-q", "--tail", "0", "--format", "float", "--preset", p.name, "-o",
                                   out.string(), di.string()});
            ASSERT_EQ(ran.status, 0) << p.name << ": " << ran.out;
            measured[p.name] = Measure(out);
        }
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }

    static inline fs::path folder;
    static inline std::map<std::string, Measured> measured;
};

TEST_F(Voicing, NoTwoAlike) {
    ASSERT_EQ(measured.size(), presets::Factory().size());
    double closest = 1e9;
    std::string pair;
    for (auto a = measured.begin(); a != measured.end(); ++a)
        for (auto b = std::next(a); b != measured.end(); ++b) {
            const double tone = ToneDistance(a->second, b->second);
            const double crest = std::fabs(a->second.crest_db - b->second.crest_db);
            EXPECT_FALSE(tone < kAlikeToneDb && crest < kAlikeCrestDb)
                << a->first << " and " << b->first << ": tone " << tone << " dB, crest " << crest << " dB apart";
            const double score = std::max(tone / kAlikeToneDb, crest / kAlikeCrestDb);
            if (score < closest) closest = score, pair = a->first + " / " + b->first;
        }
    RecordProperty("closest_pair", pair);
    std::printf("closest pair: %s (%.2f of the alike threshold)\n", pair.c_str(), closest);
}

}  // namespace
