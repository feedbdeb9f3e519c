// brumhold-report: writes what a VST 2 module shows a host (identity,
// parameters, saved state, the output of a fixed test signal) to a text
// file, to compare builds of the plug-in for different systems.
//
//   brumhold-report MODULE REPORT-FILE
#include <cstdio>
#include <fstream>
#include <string>

#include "host/report/platform_report.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: brumhold-report MODULE REPORT-FILE\n");
        return 2;
    }
    std::string error;
    auto module = host::Module::Load(argv[1], error);
    if (!module) {
        std::fprintf(stderr, "brumhold-report: %s\n", error.c_str());
        return 1;
    }
    const std::string report = host::PlatformReport(*module);
    if (report.empty()) {
        std::fprintf(stderr, "brumhold-report: %s made no instance\n", argv[1]);
        return 1;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << report;
    file.close();
    if (!file) {
        std::fprintf(stderr, "brumhold-report: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
