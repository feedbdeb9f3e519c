// brumhold-voicing: measures the factory library's voicing through the
// built module. Renders the synthesised DI phrases at the nominal DI level
// and around it through every preset of a folder (its library.txt and
// .fxp files; by default the library built into the tool), and prints each
// preset's integrated loudness and peak, and the loudness spread at each
// level.
//
//   brumhold-voicing [--module PATH] [--tsv] [PRESETS_DIR]
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/voicing/survey.h"
#include "presets/preset_library.h"

namespace {

namespace fs = std::filesystem;

// Linear, not decibels; used only to work out the headroom line at the end of the table.
constexpr double kCeiling = 0.99;

// Appends one program for each non-blank line of library.txt, in the order listed. On failure it
// returns false with error set, and programs may already hold the entries read before the bad one.
bool ReadFolder(const fs::path& folder, std::vector<presets::Program>& programs, std::string& error) {
    std::ifstream list(folder / "library.txt");
    // The comma operator sets the message first and then yields false as the return value.
    if (!list) return error = (folder / "library.txt").string() + ": cannot be read", false;
    for (std::string stem; std::getline(list, stem);) {
        // Trims both ends, including the CR of a CR LF file: "  clean \r" becomes "clean" and
        // names clean.fxp. On a blank line the search gives npos, so everything is erased and the
        // line is skipped.
        stem.erase(0, stem.find_first_not_of(" \t\r"));
        stem.erase(stem.find_last_not_of(" \t\r") + 1);
        if (stem.empty()) continue;
        presets::Program p;
        if (!presets::ReadProgramFile(folder / (stem + ".fxp"), p, error)) return false;
        programs.push_back(p);
    }
    if (programs.empty()) return error = (folder / "library.txt").string() + ": names no preset", false;
    return true;
}

// The floor keeps silence finite: a peak of 0 gives -240 dB instead of minus infinity.
double Db(double v) { return 20 * std::log10(std::max(v, 1e-12)); }

// Prints a Markdown table with one loudness column for each phrase and two peak columns, then the
// spreads and the headroom. Loudness is shown at the nominal level only; PrintTsv gives every
// level.
void PrintTable(const voicing::Survey& s) {
    using voicing::kHeadroom, voicing::kNominal, voicing::kLevelsDb;
    std::printf("DI phrases peaking at %.1f dBFS (nominal); integrated loudness in LUFS\n\n",
                voicing::kNominalPeakDb);
    std::printf("| Preset |");
    for (const std::string& phrase : s.phrases) std::printf(" %s |", phrase.c_str());
    std::printf(" peak | peak, DI +6 dB |\n|---|");
    for (std::size_t k = 0; k < s.phrases.size(); ++k) std::printf("---:|");
    std::printf("---:|---:|\n");
    for (const voicing::PresetFigures& p : s.presets) {
        // Each is the largest peak over all the preset's phrases, one at the nominal level and one
        // at the headroom level.
        double peak = 0, hot = 0;
        std::printf("| %s |", p.name.c_str());
        for (const auto& levels : p.phrases) {
            std::printf(" %.1f |", levels[kNominal].lufs);
            peak = std::max(peak, levels[kNominal].peak);
            hot = std::max(hot, levels[kHeadroom].peak);
        }
        std::printf(" %.2f | %.2f |\n", peak, hot);
    }
    std::printf("\nspread (LU) per phrase at each DI level:\n");
    for (std::size_t l = 0; l < kLevelsDb.size(); ++l) {
        std::printf("  %+3.0f dB:", kLevelsDb[l]);
        for (std::size_t k = 0; k < s.phrases.size(); ++k) std::printf("  %s %.2f", s.phrases[k].c_str(), s.Spread(k, l));
        std::printf("\n");
    }
    // Headroom is the difference of two decibel values: a highest peak of 0.5 lies about 5.9 dB
    // below 0.99.
    std::printf("headroom at DI +6 dB: highest peak %.3f, %.1f dB below the %.2f ceiling\n", s.Peak(kHeadroom),
                Db(kCeiling) - Db(s.Peak(kHeadroom)), kCeiling);
}

// One row for each combination of preset, phrase and level, under a header row and with no
// summary, so other programs can read it.
void PrintTsv(const voicing::Survey& s) {
    std::printf("preset\tphrase\tlevel_db\tlufs\tpeak\n");
    for (const voicing::PresetFigures& p : s.presets)
        for (std::size_t k = 0; k < s.phrases.size(); ++k)
            for (std::size_t l = 0; l < voicing::kLevelsDb.size(); ++l)
                std::printf("%s\t%s\t%g\t%.3f\t%.4f\n", p.name.c_str(), s.phrases[k].c_str(), voicing::kLevelsDb[l],
                            p.phrases[k][l].lufs, p.phrases[k][l].peak);
}

}  // namespace

// Exits with 2 for a usage error, 1 when the presets, the module or the survey fail, and 0 once
// the results are printed.
int main(int argc, char** argv) {
    std::string module_path = BRUMHOLD_DEFAULT_MODULE, folder;
    bool tsv = false;
    for (int i = 1; i < argc; ++i) {
        // A trailing --module without a path fails this test and, as it begins with a dash, ends
        // in the usage message. So does a second folder; a repeated --module simply replaces the
        // earlier path.
        if (!std::strcmp(argv[i], "--module") && i + 1 < argc) {
            module_path = argv[++i];
        } else if (!std::strcmp(argv[i], "--tsv")) {
            tsv = true;
        } else if (argv[i][0] != '-' && folder.empty()) {
            folder = argv[i];
        } else {
            std::fprintf(stderr, "usage: brumhold-voicing [--module PATH] [--tsv] [PRESETS_DIR]\n");
            return 2;
        }
    }
    std::string error;
    std::vector<presets::Program> programs;
    if (folder.empty())
        programs = presets::Factory();
    else if (!ReadFolder(folder, programs, error))
        return std::fprintf(stderr, "brumhold-voicing: %s\n", error.c_str()), 1;
    // Held until main returns, because the survey works through the entry point taken from it.
    auto module = host::Module::Load(module_path, error);
    if (!module) return std::fprintf(stderr, "brumhold-voicing: %s\n", error.c_str()), 1;
    voicing::Survey survey;
    if (!voicing::Run(module->Entry(), programs, survey, error))
        return std::fprintf(stderr, "brumhold-voicing: %s\n", error.c_str()), 1;
    tsv ? PrintTsv(survey) : PrintTable(survey);
    return 0;
}
