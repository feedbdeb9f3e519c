// Searching a parameter's normalised range for the value whose display
// text reads as requested.
#pragma once

#include <optional>
#include <string>

#include "host/plugin_instance.h"

namespace render {

// The requested display value: text such as "ON" or "8x", or a number with
// or without the parameter's unit label ("6", "6dB").
class DisplayMatch {
public:
    DisplayMatch(const std::string& requested, const std::string& label);
    // Equal text (case ignored, label optional), or an equal number at the
    // precision the display shows.
    bool Matches(const std::string& display) const;
    bool Numeric() const { return number_.has_value(); }
    double Number() const { return *number_; }
    // The display's number, when it shows one.
    std::optional<double> NumberIn(const std::string& display) const;

private:
    std::string text_, bare_, label_;
    std::optional<double> number_;
};

// A normalised value in the middle of the range that shows the match, or
// nothing when no value in 0..1 shows it.
std::optional<float> FindDisplayValue(host::PluginInstance& plugin, VstInt32 index, const DisplayMatch& match);

// "from -24.00 to 24.00 dB" or "Off, 2x, 4x, 8x": what the parameter can show.
std::string DescribeRange(host::PluginInstance& plugin, VstInt32 index, const DisplayMatch& match);

}  // namespace render
