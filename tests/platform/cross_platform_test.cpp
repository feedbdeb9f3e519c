// The Windows module against the Linux one: the same identity, record,
// parameters and texts, byte-identical saved state that restores, and the
// same output of a fixed test signal. The Linux report is written by the
// default tree's platform_report test (tools/test.sh runs that tree first).
//
// Sample values are compared within an absolute tolerance of 1e-9 (outputs
// stay within +-0.99): the coefficients use exp, pow, sin and cos, which the
// two systems' C runtimes may round differently in the last bit, and the
// waveshaper cascade would carry such differences on. With the current
// runtimes the two builds agree bit for bit. Everything else must agree
// exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/report/platform_report.h"

namespace {

constexpr double kSampleTolerance = 1e-9;

TEST(CrossPlatform, TheModuleShowsAHostWhatTheLinuxModuleShows) {
    std::ifstream file(BRUMHOLD_REFERENCE_REPORT, std::ios::binary);
    ASSERT_TRUE(file) << "no Linux report at " BRUMHOLD_REFERENCE_REPORT " (run tools/test.sh default first)";
    std::stringstream reference;
    reference << file.rdbuf();

    std::string error;
    auto module = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
    ASSERT_TRUE(module) << error;
    const std::string report = host::PlatformReport(*module);
    ASSERT_FALSE(report.empty());

    const auto differences = host::CompareReports(reference.str(), report, kSampleTolerance);
    for (std::size_t i = 0; i < differences.size() && i < 20; ++i) ADD_FAILURE() << differences[i];
    EXPECT_TRUE(differences.empty()) << differences.size() << " lines differ";
}

}  // namespace
