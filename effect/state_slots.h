// What a saved state's slots hold. The design's controls are saved as they
// are. Every control added since is saved as its difference from its
// default: a state saved before the control existed holds 0 in its slot and
// so restores it at its default, and the default settings still save the
// design's own 260 bytes.
#pragma once

#include <array>

#include "effect/controls.h"
#include "presets/preset_codec.h"

namespace state_slots {

namespace detail {
constexpr std::array<double, 65> Offsets() {
    std::array<double, 65> offsets{};
    for (const Control& c : kControls)
        if (c.since > 0) offsets[static_cast<std::size_t>(c.slider)] = c.default_value;
    return offsets;
}
inline constexpr std::array<double, 65> kOffsets = Offsets();
constexpr std::array<bool, 65> KeptSlots(bool carries_cabinet) {
    std::array<bool, 65> kept{};
    for (const Control& c : kControls)
        if (carries_cabinet ? c.rig : KeptByPresets(c)) kept[static_cast<std::size_t>(c.slider)] = true;
    return kept;
}
inline constexpr std::array<bool, 65> kRigSlots = KeptSlots(false);
inline constexpr std::array<bool, 65> kRigOnlySlots = KeptSlots(true);
}  // namespace detail

// Whether slot (1..64) holds a control loading a preset keeps: a rig
// control, and a cabinet control unless the preset carries a cabinet.
constexpr bool IsRig(int slot, bool carries_cabinet = false) noexcept {
    const auto& kept = carries_cabinet ? detail::kRigOnlySlots : detail::kRigSlots;
    return slot >= 1 && slot <= 64 && kept[static_cast<std::size_t>(slot)];
}

// What slot (1..64) holds for a slider value, and the value it restores.
// A slot without an offset passes its value through untouched (a -0.0
// stays -0.0).
inline double Saved(int slot, double value) noexcept {
    const double offset = slot >= 1 && slot <= 64 ? detail::kOffsets[static_cast<std::size_t>(slot)] : 0.0;
    return offset == 0.0 ? value : value - offset;
}
inline double Restored(int slot, double saved) noexcept {
    const double offset = slot >= 1 && slot <= 64 ? detail::kOffsets[static_cast<std::size_t>(slot)] : 0.0;
    return offset == 0.0 ? saved : saved + offset;
}

// A slider's value in a state, and the state's slot set to a value.
inline double Value(const presets::State& state, int slot) { return Restored(slot, presets::StateSlot(state, slot)); }
inline void SetValue(presets::State& state, int slot, double value) {
    presets::SetStateSlot(state, slot, Saved(slot, value));
}

// What loading a preset sets: the preset's settings, with every control it
// keeps (IsRig) as `current` holds it.
inline presets::State PresetOverRig(const presets::State& preset, const presets::State& current,
                                    bool carries_cabinet = false) {
    presets::State loaded = preset;
    for (const Control& c : kControls)
        if (IsRig(c.slider, carries_cabinet))
            presets::SetStateSlot(loaded, c.slider, presets::StateSlot(current, c.slider));
    return loaded;
}

// Whether two states set the same sound: equal but for the rig controls.
inline bool SameSound(const presets::State& a, const presets::State& b) { return PresetOverRig(a, b) == b; }

}  // namespace state_slots
