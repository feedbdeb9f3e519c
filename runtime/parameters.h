// Sliders as host parameters: host parameter i is the i-th declared slider.
// Indices outside the declared range are ignored.
#pragma once

#include <cstddef>
#include <cstdint>

class TZandrel;
struct SliderRecord;

// [any thread] The slider value mapped onto 0..1 (not clamped); 0 for an
// unknown index.
double NormalizedParameter(TZandrel& runtime, std::int32_t index);

// [any thread] The value a set of `normalized` gives the slider: snapped to
// the step grid counted from 0.
double SnappedSliderValue(const SliderRecord& record, double normalized);

// [any thread] Sets the slider from a value in 0..1, snapped to the step grid
// counted from 0; runs the slider section on this thread when the value
// changed. A value that is not a finite number is ignored.
void SetNormalizedParameter(TZandrel& runtime, std::int32_t index, double normalized);

// [ui thread] The user edits the slider in slot `slot` (a slider number)
// through the editor: tell the host a gesture begins, the value it now has
// (as an automated parameter value), and that the gesture ends. Never from
// the audio thread. No-ops for a slot that is no host parameter.
void ReportEditBegin(TZandrel& runtime, int slot);
void ReportEditValue(TZandrel& runtime, int slot);
void ReportEditEnd(TZandrel& runtime, int slot);
// One whole edit: begin, value, end (a reset or a toggle).
void ReportEdit(TZandrel& runtime, int slot);

// The parameter's name, unit label and value text, written into text with
// at most capacity bytes including the terminator. False, text untouched,
// for an unknown index.
bool ParameterName(TZandrel& runtime, std::int32_t index, char* text, std::size_t capacity);
bool ParameterLabel(TZandrel& runtime, std::int32_t index, char* text, std::size_t capacity);
bool ParameterDisplay(TZandrel& runtime, std::int32_t index, char* text, std::size_t capacity);
// The value text of a slider at `value`: the number with two decimals, or
// the name of the stretch of the range the value falls in (below the first
// or NaN the first, beyond the last the last). Bounded as above.
void SliderDisplay(const SliderRecord& record, double value, char* text, std::size_t capacity);
