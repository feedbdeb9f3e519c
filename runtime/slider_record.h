// One declared slider: its number, range, step, default and texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SliderRecord {
    std::vector<std::string> names;  // enumerated value names, or the files found
    bool scanned = false;            // the declaration has looked for a file list
    std::int32_t slot = 0;           // index into slider_values
    double* mirror = nullptr;        // receives a copy of every host-set value
    double default_value = 0.0;
    double min_value = 0.0;
    double max_value = 1.0;
    double step = 1.0;
    std::string path;   // folder of a file-list slider, relative to the module
    std::string label;  // unit text
    std::string name;   // parameter name
    std::string off_name;  // shown at the minimum, which means off; empty for none
};
