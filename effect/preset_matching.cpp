// Which preset the settings are: the bar names the settings after a preset
// whenever they equal one's, whichever way they got there, so every format
// shows a preset chosen through its host's own preset menu or brought back
// with a session. Editor thread only.
#include <cmath>

#include "effect/state_slots.h"
#include "effect/zandrel_effect.h"

bool TZandrelEffect::settings_equal(const presets::State& state) const {
    for (const Control& c : kControls) {
        if (KeptByPresets(c)) continue;  // the player's rig, which no preset sets
        // A preset's values are floats, and reach a format as floats (a
        // port, a normalised parameter): equal to within the rounding of
        // a float over the control's range.
        const double value = static_cast<float>(slider_values[c.slider].load());
        const double preset = state_slots::Value(state, c.slider);
        if (!(std::fabs(value - preset) <= 1e-6 * (c.maximum - c.minimum))) return false;
    }
    return true;
}

void TZandrelEffect::match_preset() {
    PresetBarState& bar = preset_bar_state;
    const int count = static_cast<int>(bar.items.size());
    auto fits = [&](int i) {
        const PresetItem& item = bar.items[static_cast<std::size_t>(i)];
        return item.usable && settings_equal(item.state);
    };
    // The preset named already: the one in use, else the first of its name.
    int named = bar.current >= 0 && bar.current < count &&
                        bar.items[static_cast<std::size_t>(bar.current)].name == program_name
                    ? bar.current
                    : -1;
    for (int i = 0; i < count && named < 0; ++i)
        if (bar.items[static_cast<std::size_t>(i)].usable && bar.items[static_cast<std::size_t>(i)].name == program_name)
            named = i;
    int found = named >= 0 && fits(named) ? named : -1;
    for (int i = 0; i < count && found < 0; ++i)
        if (fits(i)) found = i;
    if (found < 0) return;  // no preset's: the name in use, changed or not
    if (found == bar.current && program_name == bar.items[static_cast<std::size_t>(found)].name && !settings_changed())
        return;
    bar.current = found;
    if (program_name != bar.items[static_cast<std::size_t>(found)].name) {
        program_name = bar.items[static_cast<std::size_t>(found)].name;
        display_request = 1.0;  // the host re-reads the program's name
    }
    take_reference();
}

TZandrelEffect::PresetInUse TZandrelEffect::preset_in_use() const {
    const PresetBarState& bar = preset_bar_state;
    PresetInUse in_use{program_name, current_state()};
    if (bar.has_reference)
        for (std::size_t i = 0; i < kControls.size(); ++i)
            state_slots::SetValue(in_use.reference, kControls[i].slider, bar.reference[i]);
    return in_use;
}

void TZandrelEffect::restore_preset_in_use(const PresetInUse& in_use) {
    if (!presets::IsPreampState(in_use.reference)) return;
    PresetBarState& bar = preset_bar_state;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const double value = state_slots::Value(in_use.reference, kControls[i].slider);
        bar.reference[i] = std::isfinite(value) ? value : slider_values[kControls[i].slider].load();
    }
    bar.has_reference = true;
    bar.current = -1;  // found again by name when the bar next lists
    program_name = in_use.name;
    display_request = 1.0;
}
