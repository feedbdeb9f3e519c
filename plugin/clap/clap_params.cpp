// The params extension: the VST module's parameters in their plain ranges,
// their texts both ways, and the events that carry values in and the
// editor's edits out. Parameter ids are the slider numbers, which the saved
// state also addresses, so they never change.
#include <cmath>
#include <cstring>

#include "effect/controls.h"
#include "plugin/clap/clap_instance.h"
#include "plugin/session/parameter_text.h"

namespace {

// The host parameter index of a parameter id; -1 for none.
int IndexOfId(clap_id id) {
    for (std::size_t i = 0; i < kControls.size(); ++i)
        if (static_cast<clap_id>(kControls[i].slider) == id) return static_cast<int>(i);
    return -1;
}

bool NamedValues(const Control& control) { return control.names[0] != nullptr; }

// Whole numbers from one whole number to another, one apart.
bool Stepped(const Control& control) {
    return control.host_step == 1 && control.minimum == std::floor(control.minimum) &&
           control.maximum == std::floor(control.maximum);
}

void CopyName(char* into, std::size_t capacity, const char* text) {
    std::memset(into, 0, capacity);
    if (text) std::strncpy(into, text, capacity - 1);
}

// [main thread]
std::uint32_t Count(const clap_plugin_t* plugin) {
    return InstanceOf(plugin) ? static_cast<std::uint32_t>(kControls.size()) : 0;
}

// [main thread]
bool GetInfo(const clap_plugin_t* plugin, std::uint32_t index, clap_param_info_t* info) {
    if (!InstanceOf(plugin) || !info || index >= kControls.size()) return false;
    const Control& control = kControls[index];
    *info = {};
    info->id = static_cast<clap_id>(control.slider);
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (Stepped(control)) info->flags |= CLAP_PARAM_IS_STEPPED;
    if (Stepped(control) && NamedValues(control)) info->flags |= kClapParamIsEnum;
    info->cookie = nullptr;
    CopyName(info->name, sizeof info->name, control.name);
    CopyName(info->module, sizeof info->module, "");
    info->min_value = control.minimum;
    info->max_value = control.maximum;
    info->default_value = control.default_value;
    return true;
}

// [main thread] The value the preamp holds (on its grid).
bool GetValue(const clap_plugin_t* plugin, clap_id id, double* value) {
    ClapInstance* instance = InstanceOf(plugin);
    const int index = IndexOfId(id);
    if (!instance || !instance->preamp.effect() || !value || index < 0) return false;
    *value = instance->preamp.Plain(index);
    return true;
}

// [main thread]
bool ValueToText(const clap_plugin_t* plugin, clap_id id, double value, char* text, std::uint32_t size) {
    const int index = IndexOfId(id);
    if (!InstanceOf(plugin) || index < 0) return false;
    return parameter_text::Format(kControls[static_cast<std::size_t>(index)], value, parameter_text::Unit::kAfter,
                                  text, size);
}

// [main thread]
bool TextToValue(const clap_plugin_t* plugin, clap_id id, const char* text, double* value) {
    const int index = IndexOfId(id);
    if (!InstanceOf(plugin) || index < 0 || !value) return false;
    return parameter_text::Parse(kControls[static_cast<std::size_t>(index)], text, *value);
}

// [active ? audio thread : main thread] Values in, the editor's edits out,
// without audio.
void Flush(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out) {
    ClapInstance* instance = InstanceOf(plugin);
    if (!instance || !instance->preamp.effect()) return;
    const bool active = instance->active.load(std::memory_order_acquire);
    if (active ? !OnAudioThread(*instance) : !OnMainThread(*instance)) return;
    ApplyEvents(*instance, in);
    EmitEdits(*instance, out);
}

clap_event_header_t Header(std::uint32_t size, std::uint16_t type) {
    clap_event_header_t header{};
    header.size = size;
    header.time = 0;
    header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    header.type = type;
    header.flags = 0;
    return header;
}

bool Push(const clap_output_events_t* out, const ClapEdit& edit) {
    if (edit.kind == ClapEdit::kValue) {
        clap_event_param_value_t event{};
        event.header = Header(sizeof event, CLAP_EVENT_PARAM_VALUE);
        event.param_id = edit.paramId;
        event.cookie = nullptr;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = edit.value;
        return out->try_push(out, &event.header);
    }
    clap_event_param_gesture_t event{};
    event.header = Header(sizeof event, edit.kind == ClapEdit::kBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                       : CLAP_EVENT_PARAM_GESTURE_END);
    event.param_id = edit.paramId;
    return out->try_push(out, &event.header);
}

}  // namespace

const clap_plugin_params_t kClapParams = {Count, GetInfo, GetValue, ValueToText, TextToValue, Flush};

// A value event sets its parameter through the wrapper's parameter path
// (mapped onto 0..1, snapped to the grid, the slider section run), which
// carries a change over without a click. Values beyond the range are
// brought into it; values that are no number, other events and unknown
// parameters are ignored.
void ApplyEvent(ClapInstance& instance, const clap_event_header_t& event) {
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE ||
        event.size < sizeof(clap_event_param_value_t) || !instance.preamp.effect())
        return;
    clap_event_param_value_t value;
    std::memcpy(&value, &event, sizeof value);
    const int index = IndexOfId(value.param_id);
    instance.preamp.SetPlain(index, value.value);
}

void ApplyEvents(ClapInstance& instance, const clap_input_events_t* events) {
    const std::uint32_t count = events && events->size && events->get ? events->size(events) : 0;
    for (std::uint32_t i = 0; i < count; ++i)
        if (const clap_event_header_t* event = events->get(events, i)) ApplyEvent(instance, *event);
}

// The resent values are plain values, outside any gesture: the player may
// hold one open.
void EmitEdits(ClapInstance& instance, const clap_output_events_t* out) {
    if (!out || !out->try_push || !instance.preamp.effect()) return;
    ClapEdit edit;
    while (instance.edits.peek(edit)) {
        if (!Push(out, edit)) return;  // the rest goes with the next call
        instance.edits.pop();
    }
    std::size_t& next = instance.resendNext;
    if (next == kControls.size() && instance.editsDropped.exchange(false, std::memory_order_acq_rel)) next = 0;
    for (; next < kControls.size(); ++next) {
        const auto id = static_cast<std::uint32_t>(kControls[next].slider);
        if (!Push(out, {ClapEdit::kValue, id, instance.preamp.Plain(static_cast<std::int32_t>(next))})) return;
    }
}
