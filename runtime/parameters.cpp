#include "runtime/parameters.h"

#include <cmath>
#include <cstdio>

#include "plugin/hostex_services.h"
#include "runtime/host_text.h"
#include "runtime/zandrel.h"

namespace {

SliderRecord* RecordAt(TZandrel& runtime, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= runtime.sliders.size()) return nullptr;
    return &runtime.sliders[static_cast<std::size_t>(index)];
}

Shared<double>& ValueOf(TZandrel& runtime, const SliderRecord& record) {
    return runtime.slider_values[static_cast<std::size_t>(record.slot)];
}

// A file-list slider over an empty folder has the range 0..0: every value
// then sits at the start of the range.
double PositionInRange(const SliderRecord& record, double value) {
    double span = record.max_value - record.min_value;
    return span != 0.0 ? (value - record.min_value) / span : 0.0;
}

}  // namespace

double NormalizedParameter(TZandrel& runtime, std::int32_t index) {
    SliderRecord* record = RecordAt(runtime, index);
    return record ? PositionInRange(*record, ValueOf(runtime, *record)) : 0.0;
}

double SnappedSliderValue(const SliderRecord& record, double normalized) {
    double raw = normalized * (record.max_value - record.min_value) + record.min_value;
    return std::floor((raw + 0.5 * record.step) / record.step) * record.step;
}

void SetNormalizedParameter(TZandrel& runtime, std::int32_t index, double normalized) {
    SliderRecord* record = RecordAt(runtime, index);
    if (!record || !std::isfinite(normalized)) return;
    double value = SnappedSliderValue(*record, normalized);
    Shared<double>& slot = ValueOf(runtime, *record);
    if (IsEqual(value, slot)) return;
    slot = value;
    if (record->mirror) *record->mirror = value;
    runtime.RunSlider();
}

namespace {

std::int32_t IndexOfSlot(TZandrel& runtime, int slot) {
    for (std::size_t i = 0; i < runtime.sliders.size(); ++i)
        if (runtime.sliders[i].slot == slot) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace

void ReportEditBegin(TZandrel& runtime, int slot) {
    std::int32_t index = IndexOfSlot(runtime, slot);
    if (index >= 0) HostexBeginEdit(runtime.wrapper, index);
}

// The host hears the value through the automate service, which also sets it
// as the host would: the value the editor stored lies on the parameter's
// grid, so that set finds it unchanged.
void ReportEditValue(TZandrel& runtime, int slot) {
    std::int32_t index = IndexOfSlot(runtime, slot);
    if (index >= 0) HostexSetParameterAutomated(runtime.wrapper, index, NormalizedParameter(runtime, index));
}

void ReportEditEnd(TZandrel& runtime, int slot) {
    std::int32_t index = IndexOfSlot(runtime, slot);
    if (index >= 0) HostexEndEdit(runtime.wrapper, index);
}

void ReportEdit(TZandrel& runtime, int slot) {
    ReportEditBegin(runtime, slot);
    ReportEditValue(runtime, slot);
    ReportEditEnd(runtime, slot);
}

bool ParameterName(TZandrel& runtime, std::int32_t index, char* text, std::size_t capacity) {
    SliderRecord* record = RecordAt(runtime, index);
    if (!record) return false;
    CopyHostText(text, record->name, capacity);
    return true;
}

bool ParameterLabel(TZandrel& runtime, std::int32_t index, char* text, std::size_t capacity) {
    SliderRecord* record = RecordAt(runtime, index);
    if (!record) return false;
    CopyHostText(text, record->label, capacity);
    return true;
}

bool ParameterDisplay(TZandrel& runtime, std::int32_t index, char* text, std::size_t capacity) {
    SliderRecord* record = RecordAt(runtime, index);
    if (!record || !text || capacity == 0) return false;
    SliderDisplay(*record, ValueOf(runtime, *record), text, capacity);
    return true;
}

void SliderDisplay(const SliderRecord& record, double value, char* text, std::size_t capacity) {
    if (!text || capacity == 0) return;
    if (!record.off_name.empty() && value <= record.min_value) {
        CopyHostText(text, record.off_name, capacity);
        return;
    }
    if (record.names.empty()) {
        std::snprintf(text, capacity, "%.2f", value);
        return;
    }
    double last = static_cast<double>(record.names.size() - 1);
    double span = record.max_value - record.min_value;
    double position = span != 0.0 ? std::trunc(last * (value - record.min_value) / span) : 0.0;
    // Below the first name (or NaN) shows the first, beyond the last the last.
    std::size_t k = position >= last ? record.names.size() - 1 : position > 0.0 ? static_cast<std::size_t>(position) : 0;
    CopyHostText(text, record.names[k], capacity);
}
