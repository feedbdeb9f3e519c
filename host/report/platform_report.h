// A text report of what a VST 2 module shows a host: identity, record,
// parameters and their texts, saved state, restored state, and the output
// of a fixed test signal under a few settings. Builds of one plug-in for
// different systems must give the same report; sample values may differ
// in their last bits where the systems' mathematical libraries do.
#pragma once

#include <string>
#include <vector>

#include "host/vst_module.h"

namespace host {

// The report of the module's plug-in, one "key: value" line each; sample
// lines start with "sample ". Empty when the module makes no instance.
std::string PlatformReport(const Module& module);

// The lines of two reports that differ: text exactly, sample values beyond
// tolerance (absolute). Empty when they agree.
std::vector<std::string> CompareReports(const std::string& expected, const std::string& actual, double tolerance);

}  // namespace host
