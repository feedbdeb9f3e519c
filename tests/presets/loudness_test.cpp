// The factory library's loudness as a player meets it: the synthesised DI
// phrases (a single-note line, strummed chords, palm-muted chugs) at the
// nominal DI level (peaks at -6 dBFS) and at 3 dB either side, rendered
// through the built module as a host renders a take, and measured as
// integrated loudness (EBU R 128). At the nominal level every preset lies
// within 2 LU of every other on each phrase, and within 4 LU with the DI
// 3 dB quieter or hotter; with the DI 6 dB hotter than nominal, every peak
// stays at least 6 dB below the output's 0.99 ceiling.
#include <gtest/gtest.h>

#include <cmath>

#include "host/voicing/survey.h"
#include "presets/preset_library.h"
#include "support/loaded_module.h"

namespace {

constexpr double kCeiling = 0.99;

struct FactoryLoudness : testing_support::LoadedModule<FactoryLoudness> {
    static void SetUpTestSuite() {
        LoadedModule::SetUpTestSuite();
        if (!module) return;
        std::string error;
        ASSERT_TRUE(voicing::Run(module->Entry(), presets::Factory(), survey, error)) << error;
    }
    static inline voicing::Survey survey;
};

double Db(double v) { return 20 * std::log10(v); }

TEST(DiPhrases, EachPeaksAtTheNominalLevelWithADiLoudness) {
    for (const voicing::Phrase& p : voicing::Phrases()) {
        SCOPED_TRACE(p.name);
        voicing::Loudness l;
        ASSERT_TRUE(voicing::Measure(p.samples, 48000, l));
        EXPECT_NEAR(Db(l.peak), voicing::kNominalPeakDb, 0.01);
        // A plucked DI's crest: loud enough to drive the stages, far from a
        // square wave or a click.
        EXPECT_GT(l.lufs, -30);
        EXPECT_LT(l.lufs, -18);
        EXPECT_GT(p.samples.size(), 48000u * 4) << "a phrase, not a note";
    }
}

struct Window {
    double di_db;  // the DI level from nominal
    double lu;
};

std::size_t LevelIndex(double db) {
    for (std::size_t l = 0; l < voicing::kLevelsDb.size(); ++l)
        if (voicing::kLevelsDb[l] == db) return l;
    ADD_FAILURE() << "no render at " << db << " dB";
    return voicing::kNominal;
}

TEST_F(FactoryLoudness, EveryPresetLiesWithinTheWindowOnEveryPhrase) {
    ASSERT_EQ(survey.presets.size(), presets::Factory().size());
    const Window windows[] = {{0, 2.0}, {-3, 4.0}, {3, 4.0}};
    for (const Window& w : windows)
        for (std::size_t k = 0; k < survey.phrases.size(); ++k) {
            const std::size_t level = LevelIndex(w.di_db);
            std::string figures;
            for (const voicing::PresetFigures& p : survey.presets)
                figures += p.name + " " + std::to_string(p.phrases[k][level].lufs) + "; ";
            EXPECT_LE(survey.Spread(k, level), w.lu)
                << survey.phrases[k] << ", DI " << w.di_db << " dB from nominal: " << figures;
        }
}

TEST_F(FactoryLoudness, SixDbOfHeadroomWithTheDiSixDbHot) {
    for (const voicing::PresetFigures& p : survey.presets)
        for (std::size_t k = 0; k < survey.phrases.size(); ++k) {
            const double peak = p.phrases[k][voicing::kHeadroom].peak;
            EXPECT_LE(Db(peak), Db(kCeiling) - 6) << p.name << ", " << survey.phrases[k] << ": peak " << peak;
            EXPECT_GT(p.phrases[k][voicing::kHeadroom].lufs, -40) << p.name << " is all but silent";
        }
}

}  // namespace
