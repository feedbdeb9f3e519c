// A parameter's plain value as text and back, for a host that shows or
// takes values the effect does not hold yet: the same text the VST module
// shows for the value the effect would take (its grid, its range), written
// and read the same whatever locale the host set (a point before the
// decimals, never a comma). Each format picks only whether the unit goes
// into the same string.
#pragma once

#include <cstddef>

#include "effect/controls.h"

namespace parameter_text {

// The value the effect takes for a plain value: within the range, on the
// host grid (counted from 0, as the wrapper snaps a parameter set).
double Snapped(const Control& control, double value);

enum class Unit { kApart, kAfter };

// "6.00 dB" (kAfter) or "6.00" (kApart), "0.50", "ON", "8x": into text
// (capacity bytes, terminator included; cut to fit). False, text
// untouched, for no room or a value that is no number.
bool Format(const Control& control, double value, Unit unit, char* text, std::size_t capacity);

// A value name (any case), or a number with the unit or without it
// ("6", "6 dB", "-3.5dB"), brought into the range and onto the grid. False
// for anything else, value untouched.
bool Parse(const Control& control, const char* text, double& value);

}  // namespace parameter_text
