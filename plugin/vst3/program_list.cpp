#include "plugin/vst3/program_list.h"

#include <algorithm>
#include <cmath>

#include "plugin/vst3/text16.h"
#include "effect/state_slots.h"
#include "presets/preset_library.h"
#include "runtime/zandrel.h"

namespace {

constexpr int kStateSlots = 64;
constexpr const char* kTitle = "Program";

}  // namespace

void ProgramList::build() {
    std::vector<presets::Program> made = presets::Factory();
    for (const presets::UserEntry& entry : presets::ListUser())
        if (entry.usable) made.push_back(entry.program);
    std::vector<std::array<double, 64>> slots(made.size());
    for (std::size_t p = 0; p < made.size(); ++p)
        for (int slot = 1; slot <= kStateSlots; ++slot)
            // A rig control is left as it is (not a number), as a preset loads.
            slots[p][static_cast<std::size_t>(slot - 1)] =
                state_slots::IsRig(slot) ? std::nan("") : state_slots::Value(made[p].state, slot);
    programs_ = std::move(made);
    slots_ = std::move(slots);
    current_.store(-1);
    pending_.store(-1);
}

const presets::Program* ProgramList::at(std::int32_t index) const {
    return index >= 0 && index < count() ? &programs_[static_cast<std::size_t>(index)] : nullptr;
}

std::int32_t ProgramList::indexOf(double normalized) const {
    if (programs_.empty() || !std::isfinite(normalized)) return -1;
    const double last = static_cast<double>(count() - 1);
    return static_cast<std::int32_t>(std::lround(std::clamp(normalized, 0.0, 1.0) * last));
}

double ProgramList::normalizedOf(std::int32_t index) const {
    if (count() < 2 || index <= 0) return 0.0;
    return static_cast<double>(std::min(index, count() - 1)) / static_cast<double>(count() - 1);
}

std::int32_t ProgramList::findState(const presets::State& state) const {
    for (std::size_t p = 0; p < programs_.size(); ++p)
        if (state_slots::SameSound(programs_[p].state, state)) return static_cast<std::int32_t>(p);
    return -1;
}

std::int32_t ProgramList::findName(const std::string& name) const {
    for (std::size_t p = 0; p < programs_.size(); ++p)
        if (programs_[p].name == name) return static_cast<std::int32_t>(p);
    return -1;
}

// What the preamp's preset load does to the sliders (each saved slot a
// finite value sets, the rig's left, then the slider section), without the
// state buffer.
void ProgramList::chooseOnAudioThread(TZandrel& runtime, double normalized) noexcept {
    const std::int32_t index = indexOf(normalized);
    if (index < 0 || index == current()) return;
    const std::array<double, 64>& values = slots_[static_cast<std::size_t>(index)];
    for (int slot = 1; slot <= kStateSlots; ++slot) {
        const double value = values[static_cast<std::size_t>(slot - 1)];
        if (std::isfinite(value)) runtime.slider_values[static_cast<std::size_t>(slot)] = value;
    }
    runtime.RunSlider();
    // Left for the host's thread before it becomes current, so a look at
    // the current program there that misses the choice cannot overrule it.
    pending_.store(index);
    select(index);
}

void ProgramList::describe(vst3::ParameterInfo& info) const {
    info = {};
    info.id = kParamId;
    CopyToUtf16(info.title, kTitle, 128);
    CopyToUtf16(info.shortTitle, kTitle, 128);
    info.stepCount = std::max(count() - 1, 0);
    info.defaultNormalizedValue = 0.0;
    info.unitId = vst3::kRootUnitId;
    info.flags = vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsProgramChange | vst3::ParameterInfo::kIsList;
}
