// The built-in speaker cabinets: impulse responses made by
// tools/make_cabinets.py from a model of each cabinet (its speaker, box,
// cone break-up and microphone), minimum-phase with the onset at the first
// sample, normalised to equal loudness. A plain constant table, the same
// in every build; res/cabinets/ holds the same samples as WAV files.
#pragma once

#include <cstddef>

namespace cabinet {

struct BuiltinCabinet {
    const char* name;      // as the editor lists it, e.g. "4x12 Closed"
    int sample_rate;       // Hz
    const float* samples;  // mono
    std::size_t length;
};

// The number of built-in cabinets. [any thread]
std::size_t BuiltinCabinetCount();

// Cabinet `index`, or null past the last. [any thread]
const BuiltinCabinet* BuiltinCabinetAt(std::size_t index);

// The cabinet of that exact name, or null. [any thread]
const BuiltinCabinet* FindBuiltinCabinet(const char* name);

// The generated table (builtin_cabinets_data.cpp).
const BuiltinCabinet* BuiltinCabinetTable(std::size_t& count);

}  // namespace cabinet
