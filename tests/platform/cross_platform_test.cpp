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

TEST(CrossPlatform, ReportsDifferInTextExactlyAndInSamplesBeyondTheTolerance) {
    const std::string reference = "flags: 4145\nsample a float 0: 0.5 -0.25\n";
    struct Case {
        const char* report;
        std::size_t differences;
    };
    const Case cases[] = {
        {"flags: 4145\nsample a float 0: 0.5 -0.25\n", 0},
        {"flags: 4145\r\nsample a float 0: 0.5000000000001 -0.25\r\n", 0},  // within 1e-9
        {"flags: 4144\nsample a float 0: 0.5 -0.25\n", 1},
        {"flags: 4145\nsample a float 0: 0.5 -0.2500001\n", 1},
        {"flags: 4145\nsample a float 0: 0.5 nan\n", 1},
        {"flags: 4145\nsample a float 0: 0.5\n", 1},
        {"flags: 4145\nsample b float 0: 0.5 -0.25\n", 1},
        {"flags: 4145\n", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::CompareReports(reference, c.report, kSampleTolerance).size(), c.differences) << c.report;
}

}  // namespace
