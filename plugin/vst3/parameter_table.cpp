/*
 * Translates between the runtime's sliders and the parameter list, values and texts that a VST 3
 * host works with. A slider's position is both its list index and its id, while bypass stands last
 * in the list under a fixed id, so the conversions deal with it before looking up a slider.
 * Normalised values go to plain ones through SnappedSliderValue and come back through
 * NormalizedOf; texts also need the control at the same index. Nothing is stored here: it is all
 * read from the runtime passed in, which only SetFromHost changes.
 */
#include "plugin/vst3/parameter_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "effect/controls.h"
#include "plugin/session/parameter_text.h"
#include "plugin/vst3/text16.h"
#include "runtime/parameters.h"
#include "runtime/zandrel.h"

namespace vst3param {

namespace {

constexpr const char* kBypassTitle = "Bypass";
// The order matters: the position of a text is also its normalised value in TextValue.
constexpr const char* kBypassTexts[2] = {"Off", "On"};

// Ids are unsigned, so one comparison covers the range. Null means that no slider has this id.
const SliderRecord* RecordOf(const TZandrel& runtime, vst3::ParamID id) {
    return id < runtime.sliders.size() ? &runtime.sliders[id] : nullptr;
}

double Span(const SliderRecord& record) { return record.max_value - record.min_value; }

// The effect parameter's control, for the ids the runtime declares.
const Control* ControlOf(const TZandrel& runtime, vst3::ParamID id) {
    // Sliders and controls are separate arrays sharing an index, so the id must lie within both.
    return RecordOf(runtime, id) && id < kControls.size() ? &kControls[id] : nullptr;
}

bool IsList(const SliderRecord& record) { return !record.names.empty() || record.step == 1.0; }

// VST 3 counts steps, not values: three names give 2, a range of 0 to 10 in steps of 1 gives 10,
// and 0 means continuous. Names are tested first, so size() - 1 cannot wrap.
std::int32_t StepCount(const SliderRecord& record) {
    if (!record.names.empty()) return static_cast<std::int32_t>(record.names.size() - 1);
    if (record.step == 1.0) return static_cast<std::int32_t>(std::lround(Span(record)));
    return 0;
}

// In a range of -20 to 20, the value 10 gives (10 + 20) / 40 = 0.75. Values outside are held to
// the ends, and an empty range gives 0 instead of dividing by zero.
double NormalizedOf(const SliderRecord& record, double value) {
    const double span = Span(record);
    return span != 0.0 ? std::clamp((value - record.min_value) / span, 0.0, 1.0) : 0.0;
}

// The cast in the loops is needed because isspace is undefined for negative chars, which bytes
// beyond ASCII can be. Text made only of spaces becomes empty.
std::string Trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::int32_t Count(const TZandrel& runtime) { return static_cast<std::int32_t>(runtime.sliders.size()) + 1; }

std::optional<std::int32_t> EffectIndex(const TZandrel& runtime, vst3::ParamID id) {
    if (id < runtime.sliders.size()) return static_cast<std::int32_t>(id);
    return std::nullopt;
}

bool Known(const TZandrel& runtime, vst3::ParamID id) { return id == kBypassId || RecordOf(runtime, id); }

bool Describe(const TZandrel& runtime, std::int32_t index, vst3::ParameterInfo& info) {
    if (index < 0 || index >= Count(runtime)) return false;
    info = {};
    info.unitId = vst3::kRootUnitId;
    // Bypass sits just after the last slider: with 12 sliders it is index 12. Negative indices are
    // already turned away, so the cast is exact.
    if (static_cast<std::size_t>(index) == runtime.sliders.size()) {
        info.id = kBypassId;
        CopyToUtf16(info.title, kBypassTitle, 128);
        CopyToUtf16(info.shortTitle, kBypassTitle, 128);
        info.stepCount = 1;
        info.defaultNormalizedValue = 0.0;
        info.flags = vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsBypass;
        return true;
    }
    const SliderRecord& record = runtime.sliders[static_cast<std::size_t>(index)];
    info.id = static_cast<vst3::ParamID>(index);
    CopyToUtf16(info.title, record.name, 128);
    CopyToUtf16(info.shortTitle, record.name, 128);
    CopyToUtf16(info.units, record.label, 128);
    info.stepCount = StepCount(record);
    info.defaultNormalizedValue = NormalizedOf(record, record.default_value);
    info.flags = vst3::ParameterInfo::kCanAutomate | (IsList(record) ? vst3::ParameterInfo::kIsList : 0);
    return true;
}

bool ValueText(const TZandrel& runtime, vst3::ParamID id, double normalized, std::string& text) {
    // Tested before the clamp, since std::clamp passes NaN through unchanged.
    if (!std::isfinite(normalized)) normalized = 0.0;
    normalized = std::clamp(normalized, 0.0, 1.0);
    if (id == kBypassId) {
        text = kBypassTexts[normalized >= 0.5 ? 1 : 0];
        return true;
    }
    const SliderRecord* record = RecordOf(runtime, id);
    const Control* control = ControlOf(runtime, id);
    // The unit has a field of its own in the parameter's description.
    char shown[128];
    if (!record || !control ||
        !parameter_text::Format(*control, SnappedSliderValue(*record, normalized), parameter_text::Unit::kApart,
                                shown, sizeof shown))
        return false;
    text = shown;
    return true;
}

bool TextValue(const TZandrel& runtime, vst3::ParamID id, const std::string& requested, double& normalized) {
    const std::string text = Trimmed(requested);
    if (id == kBypassId) {
        for (int k = 0; k < 2; ++k) {
            if (SameNoCase(text, kBypassTexts[k])) {
                normalized = k;
                return true;
            }
        }
        return false;
    }
    const SliderRecord* record = RecordOf(runtime, id);
    const Control* control = ControlOf(runtime, id);
    double plain = 0.0;
    if (!record || !control || !parameter_text::Parse(*control, text.c_str(), plain)) return false;
    // A number that parses but lies outside the range ends up at 0 or 1. The result is not snapped
    // to the grid here.
    normalized = NormalizedOf(*record, plain);
    return true;
}

double ToPlain(const TZandrel& runtime, vst3::ParamID id, double normalized) {
    if (!std::isfinite(normalized)) return 0.0;
    normalized = std::clamp(normalized, 0.0, 1.0);
    // Bypass switches at the midpoint, as in ValueText, so 0.49 is off and 0.5 is on.
    if (id == kBypassId) return normalized >= 0.5 ? 1.0 : 0.0;
    const SliderRecord* record = RecordOf(runtime, id);
    return record ? SnappedSliderValue(*record, normalized) : 0.0;
}

double ToNormalized(const TZandrel& runtime, vst3::ParamID id, double plain) {
    if (!std::isfinite(plain)) return 0.0;
    if (id == kBypassId) return plain >= 0.5 ? 1.0 : 0.0;
    const SliderRecord* record = RecordOf(runtime, id);
    return record ? NormalizedOf(*record, plain) : 0.0;
}

void SetFromHost(TZandrel& runtime, std::int32_t index, double normalized) noexcept {
    // A host keeping 0.1 as a float sends back about 0.1000000015. As doubles the two differ, as
    // floats they are equal, so the setting is left alone.
    if (static_cast<float>(normalized) == static_cast<float>(NormalizedParameter(runtime, index))) return;
    SetNormalizedParameter(runtime, index, normalized);
}

}  // namespace vst3param
