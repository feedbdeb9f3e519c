// What the preset bar does: loading presets as host edits, stepping through
// the list, A and B, and saving user presets. Editor thread only.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

#include "effect/zandrel_effect.h"
#include "effect/state_slots.h"
#include "presets/preset_library.h"
#include "runtime/parameters.h"

presets::State TZandrelEffect::current_state() const {
    presets::State state = presets::MarkedState();
    for (int slot = 1; slot <= kSavedSlots; ++slot)
        state_slots::SetValue(state, slot, slider_values[static_cast<std::size_t>(slot)].load());
    return state;
}

namespace {

// A preset's cabinet: none for a preset that carries none; false with the
// reason when its record does not read.
bool PresetCabinet(const std::vector<unsigned char>& bytes, std::optional<cabinet::CabinetRecord>& out,
                   std::string& reason) {
    out.reset();
    if (bytes.empty()) return true;
    cabinet::CabinetRecord record;
    std::size_t used = 0;
    if (cabinet::ReadCabinetRecord(bytes.data(), bytes.size(), record, used, reason) != cabinet::RecordRead::kOk)
        return false;
    if (used != bytes.size()) {
        reason = "The preset's cabinet is followed by bytes of no use.";
        return false;
    }
    out = std::move(record);
    return true;
}

}  // namespace

void TZandrelEffect::load_preset(const presets::Program& program) {
    if (!presets::IsPreampState(program.state)) return;
    std::optional<cabinet::CabinetRecord> cabinet;
    std::string reason;
    if (!PresetCabinet(program.cabinet, cabinet, reason)) {
        say_on_bar(program.name + " is not loaded: " + reason);
        return;
    }
    const presets::State loaded = state_slots::PresetOverRig(program.state, current_state(), cabinet.has_value());
    // The cabinet's IR before the settings, so the Cabinet control finds it;
    // the chunk alone, which as a state would clear the IR.
    if (cabinet) set_user_impulse(cabinet->user);
    TZandrel::SetChunk(loaded.data(), static_cast<std::int32_t>(loaded.size()));
    take_reference();
    adopt_program(program);
}

void TZandrelEffect::adopt_program(const presets::Program& program) {
    program_name = program.name;
    display_request = 1.0;  // the host re-reads the program's name
    PresetBarState& bar = preset_bar_state;
    bar.current = -1;
    for (std::size_t i = 0; i < bar.items.size(); ++i)
        if (bar.items[i].usable && bar.items[i].name == program.name && bar.items[i].state == program.state)
            bar.current = static_cast<int>(i);
    // A slot the program leaves as it is (not a number) keeps the slider's
    // value, and so does every rig control.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const double value = state_slots::Value(program.state, kControls[i].slider);
        bar.reference[i] =
            std::isfinite(value) && !KeptByPresets(kControls[i]) ? value : slider_values[kControls[i].slider].load();
    }
    bar.has_reference = true;
}

void TZandrelEffect::take_reference() {
    PresetBarState& bar = preset_bar_state;
    for (std::size_t i = 0; i < kControls.size(); ++i) bar.reference[i] = slider_values[kControls[i].slider];
    bar.has_reference = true;
}

bool TZandrelEffect::settings_changed() const {
    const PresetBarState& bar = preset_bar_state;
    if (!bar.has_reference) return false;
    for (std::size_t i = 0; i < kControls.size(); ++i)
        if (!KeptByPresets(kControls[i]) && !IsEqual(slider_values[kControls[i].slider], bar.reference[i])) return true;
    return false;
}

void TZandrelEffect::apply_preset_edits(const presets::State& state, const std::string& name,
                                        const cabinet::CabinetRecord* cabinet) {
    if (!presets::IsPreampState(state)) return;
    if (cabinet) set_user_impulse(cabinet->user);
    bool changed[kControls.size()] = {};
    for (int slot = 1; slot <= kSavedSlots; ++slot) {
        const double value = state_slots::Value(state, slot);
        if (!std::isfinite(value)) continue;  // as a restore: the slider keeps its value
        if (state_slots::IsRig(slot, cabinet != nullptr)) continue;  // the player's rig stays as it is
        Shared<double>& cell = slider_values[static_cast<std::size_t>(slot)];
        for (std::size_t i = 0; i < kControls.size(); ++i)
            if (kControls[i].slider == slot && !IsEqual(cell, value)) changed[i] = true;
        cell = value;
    }
    // A preset changes its settings all at once: stepped straight to, the
    // sound would click.
    if (std::find(std::begin(changed), std::end(changed), true) != std::end(changed))
        crossfade_coefficients();
    else
        update_coefficients();
    for (std::size_t i = 0; i < kControls.size(); ++i)
        if (changed[i]) ReportEdit(*this, kControls[i].slider);
    program_name = name;
    display_request = 1.0;  // the host re-reads the program's name
    take_reference();
}

void TZandrelEffect::refresh_preset_items() {
    PresetBarState& bar = preset_bar_state;
    const PresetItem* was = bar.current >= 0 && bar.current < static_cast<int>(bar.items.size())
                                ? &bar.items[static_cast<std::size_t>(bar.current)]
                                : nullptr;
    const std::string was_name = was ? was->name : std::string();
    const bool was_factory = was && was->factory;
    std::vector<PresetItem> items;
    for (const presets::Program& p : presets::Factory()) items.push_back({p.name, true, true, {}, p.state, p.cabinet});
    for (presets::UserEntry& e : presets::ListUser())
        items.push_back({e.name, false, e.usable, e.problem, e.program.state, std::move(e.program.cabinet)});
    bar.items = std::move(items);
    bar.listed = true;
    bar.current = -1;
    if (!was_name.empty()) {
        for (std::size_t i = 0; i < bar.items.size(); ++i)
            if (bar.items[i].name == was_name && bar.items[i].factory == was_factory && bar.items[i].usable)
                bar.current = static_cast<int>(i);
        return;
    }
    // Nothing chosen here yet (a fresh editor, a preset a host or a format
    // loaded): the preset the program is named after, so stepping goes on
    // from it.
    for (std::size_t i = 0; i < bar.items.size() && bar.current < 0; ++i)
        if (bar.items[i].usable && bar.items[i].name == program_name) bar.current = static_cast<int>(i);
}

bool TZandrelEffect::choose_preset(int item) {
    PresetBarState& bar = preset_bar_state;
    if (item < 0 || item >= static_cast<int>(bar.items.size())) return false;
    const PresetItem& chosen = bar.items[static_cast<std::size_t>(item)];
    if (!chosen.usable) return false;
    std::optional<cabinet::CabinetRecord> cabinet;
    std::string reason;
    if (!PresetCabinet(chosen.cabinet, cabinet, reason)) {
        say_on_bar(chosen.name + " is not loaded: " + reason);
        return false;
    }
    const presets::State state = chosen.state;
    const std::string name = chosen.name;
    apply_preset_edits(state, name, cabinet ? &*cabinet : nullptr);
    bar.current = item;
    return true;
}

void TZandrelEffect::step_preset(int direction) {
    refresh_preset_items();
    PresetBarState& bar = preset_bar_state;
    const int count = static_cast<int>(bar.items.size());
    if (count == 0) return;
    int at = bar.current >= 0 ? bar.current : (direction > 0 ? -1 : 0);
    for (int tries = 0; tries < count; ++tries) {
        at = ((at + direction) % count + count) % count;
        if (choose_preset(at)) return;
    }
}

void TZandrelEffect::switch_slot(int slot) {
    PresetBarState& bar = preset_bar_state;
    if (slot < 0 || slot > 1 || slot == bar.active_slot) return;
    PresetBarState::Slot& leaving = bar.slots[static_cast<std::size_t>(bar.active_slot)];
    leaving = {current_state(), program_name, bar.current, bar.reference, cabinet_stage.UserImpulseInUse()};
    PresetBarState::Slot& coming = bar.slots[static_cast<std::size_t>(slot)];
    bar.active_slot = slot;
    if (!coming.state) {
        coming = leaving;  // the first visit starts from the settings as they are
        return;
    }
    const PresetBarState::Slot back = coming;
    const cabinet::CabinetRecord cabinet{back.user};  // a slot keeps its cabinet with its settings
    apply_preset_edits(*back.state, back.name, &cabinet);
    bar.current = back.current;
    bar.reference = back.reference;
}

void TZandrelEffect::copy_slot() {
    PresetBarState& bar = preset_bar_state;
    const int other = 1 - bar.active_slot;
    bar.slots[static_cast<std::size_t>(other)] = {current_state(), program_name, bar.current, bar.reference,
                                                  cabinet_stage.UserImpulseInUse()};
    say_on_bar(std::string(bar.active_slot == 0 ? "A" : "B") + " copied to " + (other == 0 ? "A" : "B"));
}

void TZandrelEffect::begin_naming() {
    PresetBarState& bar = preset_bar_state;
    bar.list_open = false;
    bar.naming = true;
    bar.asked_replace.clear();
    const bool on_user = bar.current >= 0 && bar.current < static_cast<int>(bar.items.size()) &&
                         !bar.items[static_cast<std::size_t>(bar.current)].factory;
    bar.typed = on_user ? bar.items[static_cast<std::size_t>(bar.current)].name : presets::FreeUserName();
}

void TZandrelEffect::finish_naming() {
    PresetBarState& bar = preset_bar_state;
    const std::string name = bar.typed;
    // A user preset of that name is replaced only when the player says so:
    // asked first, the name kept in the field, a second Return replaces it.
    const bool replacing = presets::UserExists(name);
    if (replacing && bar.asked_replace != name) {
        std::string why;
        if (presets::ValidUserName(name, why)) {
            bar.asked_replace = name;
            say_on_bar(name + " exists: Return again to replace it, Esc to keep it", true);
            return;
        }
    }
    bar.naming = false;
    bar.asked_replace.clear();
    std::string error;
    if (!presets::SaveUser(name, current_state(), cabinet_record(), error)) {
        say_on_bar(error);
        return;
    }
    refresh_preset_items();
    for (std::size_t i = 0; i < bar.items.size(); ++i)
        if (!bar.items[i].factory && bar.items[i].usable && bar.items[i].name == name) bar.current = static_cast<int>(i);
    program_name = name;
    display_request = 1.0;
    take_reference();
    say_on_bar((replacing ? "Replaced " : "Saved as ") + name);
}

bool TZandrelEffect::KeyDown(std::int32_t character, EditKey key) {
    PresetBarState& bar = preset_bar_state;
    if (!bar.naming) return false;
    switch (key) {
        case EditKey::kReturn: finish_naming(); return true;
        case EditKey::kEscape: bar.naming = false; return true;
        case EditKey::kBackspace:
        case EditKey::kDelete:
            while (!bar.typed.empty() && preset_bar::IsContinuation(bar.typed.back()))
                bar.typed.pop_back();  // the continuation bytes of a last UTF-8 character
            if (!bar.typed.empty()) bar.typed.pop_back();
            return true;
        case EditKey::kSpace: character = ' '; break;
        case EditKey::kOther: return true;
        case EditKey::kNone: break;
    }
    // Control characters, surrogates and values past U+10FFFF are no text.
    if (character < 0x20 || (character >= 0x7f && character < 0xa0)) return true;
    const std::string letter = CharacterText(static_cast<char32_t>(character));
    if (letter.empty()) return true;
    if (!FontSlotDrawsCharacter(kPanelFontSlot, static_cast<char32_t>(character))) {
        say_on_bar("cannot type '" + letter + "': the panel's font has no such letter");
        return true;
    }
    if (bar.typed.size() + letter.size() > presets::kNameChars) {
        say_on_bar("A preset's name holds at most " + std::to_string(presets::kNameChars) + " characters (a letter beyond ASCII counts as two or more)");
        return true;
    }
    bar.typed += letter;
    return true;  // while naming, the keys are the name's
}
