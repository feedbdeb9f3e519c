// Small text helpers shared by the option, parameter and preset code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/vst/aeffect.h"

namespace render {

std::string Trim(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
std::string Lower(std::string_view text);

// A plain decimal number ("0.75", "-6", "+1e-3") and nothing else; no hex,
// no inf or nan, no surrounding text.
std::optional<double> ParsePlainNumber(std::string_view text);

// A unique ID as its four characters ("KZ47"), or in hex when any of them
// is not printable.
std::string FourChars(VstInt32 id);

// "-1.2" with one decimal, or "-inf" for silence.
std::string Decibels(double amplitude);
// Whether a level is below what 24 bits resolve (half their smallest step,
// about -144.5 dBFS): what a render of digital silence leaves.
bool IsSilent(double amplitude);
// "-1.2 dBFS", or "silent".
std::string PeakText(double amplitude);

}  // namespace render
