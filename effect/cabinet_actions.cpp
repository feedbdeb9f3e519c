// What the cabinet list does: making its entries, stepping through them and
// choosing one, as host edits of the Cabinet control. Editor thread only.
#include <algorithm>
#include <cmath>

#include "effect/cabinet/cabinet_folder.h"
#include "effect/zandrel_effect.h"
#include "presets/user_folder.h"

namespace {

constexpr std::size_t ControlOf(int slider) {
    std::size_t i = 0;
    while (i < kControls.size() && kControls[i].slider != slider) ++i;
    return i;
}
constexpr std::size_t kCabinetControl = ControlOf(kCabinetSlider);
static_assert(kCabinetControl < kControls.size());

const Control& CabinetControl() { return kControls[kCabinetControl]; }

}  // namespace

int TZandrelEffect::cabinet_choice() const {
    const double value = slider_values[kCabinetSlider];
    if (!std::isfinite(value)) return cabinet::kOffChoice;
    return std::clamp(static_cast<int>(std::lround(value)), cabinet::kOffChoice, cabinet::kUserChoice);
}

std::string TZandrelEffect::cabinet_name() const {
    const int choice = cabinet_choice();
    if (choice != cabinet::kUserChoice) return CabinetControl().names[static_cast<std::size_t>(choice)];
    const std::shared_ptr<const cabinet::UserImpulse> ir = cabinet_stage.UserImpulseInUse();
    return ir ? ir->name : "User (no file)";
}

void TZandrelEffect::refresh_cabinet_items() {
    CabinetBarState& bar = cabinet_bar_state;
    std::vector<CabinetItem> items;
    for (int choice = cabinet::kOffChoice; choice < cabinet::kUserChoice; ++choice)
        items.push_back({CabinetControl().names[static_cast<std::size_t>(choice)], choice, {}, true, {}});
    for (cabinet::FolderFile& file : cabinet::ListImpulseFolder(presets::SystemCabinetFolder()))
        items.push_back({std::move(file.name), cabinet::kUserChoice, std::move(file.path), file.usable,
                         std::move(file.problem)});
    // The IR in use stays within reach when no file of the folder has its name.
    const std::shared_ptr<const cabinet::UserImpulse> ir = cabinet_stage.UserImpulseInUse();
    if (ir && std::none_of(items.begin(), items.end(), [&](const CabinetItem& item) {
            return !item.path.empty() && item.usable && item.name == ir->name;
        }))
        items.push_back({ir->name, cabinet::kUserChoice, {}, true, {}});
    bar.items = std::move(items);
    bar.listed = true;
    bar.listed_impulse = ir;
    bar.had_impulse = ir != nullptr;
    bar.pressed = -1;
    bar.list_scroll = std::clamp(bar.list_scroll, 0, std::max(0, static_cast<int>(bar.items.size()) - cabinet_bar::kListRows));
}

int TZandrelEffect::cabinet_current_item() const {
    const CabinetBarState& bar = cabinet_bar_state;
    const int choice = cabinet_choice();
    const int count = static_cast<int>(bar.items.size());
    if (choice != cabinet::kUserChoice) return choice < count ? choice : -1;
    const std::shared_ptr<const cabinet::UserImpulse> ir = cabinet_stage.UserImpulseInUse();
    if (!ir) return -1;
    for (int i = 0; i < count; ++i) {
        const CabinetItem& item = bar.items[static_cast<std::size_t>(i)];
        if (item.choice == cabinet::kUserChoice && item.usable && item.name == ir->name) return i;
    }
    return -1;
}

bool TZandrelEffect::choose_cabinet(int item) {
    CabinetBarState& bar = cabinet_bar_state;
    if (item < 0 || item >= static_cast<int>(bar.items.size())) return false;
    CabinetItem& chosen = bar.items[static_cast<std::size_t>(item)];
    const int choice = chosen.choice;
    if (!chosen.usable) {
        bar.pressed = item;
        return false;
    }
    if (!chosen.path.empty()) {
        // Read again: the file may have changed since the list was made.
        std::string reason;
        if (!load_cabinet_file(chosen.path, reason)) {
            chosen.usable = false;
            chosen.problem = reason;
            bar.pressed = item;
            return false;
        }
        bar.listed_impulse = cabinet_stage.UserImpulseInUse();
        bar.had_impulse = true;
        if (cabinet_file_chosen) cabinet_file_chosen(chosen.path);
        // The entry of the IR this one replaced, which no file stood for,
        // goes with it (it is the last).
        const CabinetItem& last = bar.items.back();
        if (last.path.empty() && last.choice == cabinet::kUserChoice) bar.items.pop_back();
    } else if (choice == cabinet_choice()) {
        return true;  // in use already
    }
    bar.pressed = -1;
    // A new file is an edit even when the Cabinet was User already: the
    // sound changed with it.
    panel_edit(CabinetControl(), slider_values[kCabinetSlider], choice);
    return true;
}

void TZandrelEffect::step_cabinet(int direction) {
    CabinetBarState& bar = cabinet_bar_state;
    const std::shared_ptr<const cabinet::UserImpulse> ir = cabinet_stage.UserImpulseInUse();
    const bool stale = bar.had_impulse != (ir != nullptr) || (ir && bar.listed_impulse.lock() != ir);
    if (!bar.listed || stale) refresh_cabinet_items();
    const int count = static_cast<int>(bar.items.size());
    const int current = cabinet_current_item();
    // User with no IR in use (the only choice no entry stands for) is
    // between the built-ins and the files.
    int at = current >= 0 ? current : direction > 0 ? cabinet::kUserChoice - 1 : cabinet::kUserChoice;
    for (int tries = 0; tries < count; ++tries) {
        at = ((at + direction) % count + count) % count;
        if (bar.items[static_cast<std::size_t>(at)].usable && choose_cabinet(at)) return;
    }
}
