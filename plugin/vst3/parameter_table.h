// The plug-in's parameters as VST 3 lists them: the effect's host
// parameters under their VST module indices as ids (0 to count - 1), with
// their names, units, ranges and value texts read from the runtime's slider
// declarations, then the bypass parameter VST 3 hosts expect.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/vst3/controller.h"

class TZandrel;

namespace vst3param {

constexpr vst3::ParamID kBypassId = 1000;

// [any thread] The number of parameters: the effect's, then bypass.
std::int32_t Count(const TZandrel& runtime);
// The effect parameter's index for an id, or nothing (bypass and unknown ids).
std::optional<std::int32_t> EffectIndex(const TZandrel& runtime, vst3::ParamID id);
bool Known(const TZandrel& runtime, vst3::ParamID id);

// [ui thread] The description of the parameter at position index; false
// for an index out of range.
bool Describe(const TZandrel& runtime, std::int32_t index, vst3::ParameterInfo& info);

// [ui thread] The text the VST module shows for a parameter at a normalised
// value (snapped to the parameter's grid as a host set would); false for an
// unknown id.
bool ValueText(const TZandrel& runtime, vst3::ParamID id, double normalized, std::string& text);
// [ui thread] The normalised value that shows a text: a value name (case
// ignored) of a switch or list, or a number with or without the unit; false
// for an unknown id or a text no value shows.
bool TextValue(const TZandrel& runtime, vst3::ParamID id, const std::string& text, double& normalized);

// [any thread] Sets an effect parameter from a host's normalised value, as
// the VST module's host sets it (snapped to the grid), except that the value
// the parameter reports for its setting, at the 32-bit precision hosts keep
// values in, leaves the setting as it is: a host that sends back what it
// read never moves a setting (one off the grid, from a preset, included).
// Allocates nothing, takes no lock.
void SetFromHost(TZandrel& runtime, std::int32_t index, double normalized) noexcept;

// [any thread] Between normalised and plain values (the plain value on the
// parameter's grid); 0 for an unknown id.
double ToPlain(const TZandrel& runtime, vst3::ParamID id, double normalized);
double ToNormalized(const TZandrel& runtime, vst3::ParamID id, double plain);

}  // namespace vst3param
