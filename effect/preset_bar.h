// The editor's preset bar: its layout in the header right of the name plate,
// and what it holds between drawing passes. Editor thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effect/cabinet/user_impulse.h"
#include "effect/controls.h"
#include "presets/preset_codec.h"

namespace preset_bar {

// Two rows in the grille's empty part (x 300 to 712, y 24 to 124): the
// arrows around the name with the save button, then A, B and the copy.
constexpr PanelRect kPrevious = {318, 46, 342, 68};
constexpr PanelRect kName = {346, 46, 602, 68};
constexpr PanelRect kNext = {606, 46, 630, 68};
constexpr PanelRect kSave = {642, 46, 702, 68};
constexpr PanelRect kSlotA = {346, 80, 380, 102};
constexpr PanelRect kSlotB = {384, 80, 418, 102};
constexpr PanelRect kCopy = {422, 80, 478, 102};
// What the bar says of the last save, right of the copy button; a message
// too long for it shows whole, wrapped in lines of kNoticeLine, in a box
// from the name's left edge opening under the bar, over the panel.
constexpr PanelRect kStatus = {486, 80, 634, 102};
// The page button under SAVE: lit while the rig page shows, a press turns
// to the other page.
constexpr PanelRect kPage = {642, 80, 702, 102};
constexpr double kNoticeLeft = 346, kNoticeRight = 702, kNoticeTop = 104, kNoticeLine = 14;
constexpr int kNoticeLines = 8;  // a longer message ends in "..." (none the bar makes is)

// The list opens under the name, over the panel: rows of kRowHeight, as
// many as fit above the panel's lower edge; the wheel scrolls a longer one.
constexpr double kListTop = 69, kRowHeight = 16, kListBottom = 306;
constexpr int kListRows = static_cast<int>((kListBottom - kListTop) / kRowHeight);

// Whether a byte of UTF-8 text continues a character (names and messages
// are cut and measured by whole characters).
constexpr bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace preset_bar

// One preset the bar can step to or list: the factory library first, then
// the user's presets (a damaged or foreign one listed, never loaded).
struct PresetItem {
    std::string name;
    bool factory = false;
    bool usable = true;
    std::string problem;
    presets::State state{};
    std::vector<unsigned char> cabinet;  // its cabinet record, empty for none
};

struct PresetBarState {
    std::vector<PresetItem> items;
    bool listed = false;         // items made at least once
    int current = -1;            // the item last loaded, -1 for none
    // The eleven parameter values (kControls order) when the settings last
    // came from a preset or the host; a difference marks the name changed.
    std::array<double, kControls.size()> reference{};
    bool has_reference = false;
    bool list_open = false;
    int list_scroll = 0;         // the first item row shown
    // A and B: the settings of each, the name shown with them; the slot in
    // use. A slot not filled yet takes the settings as they are.
    struct Slot {
        std::optional<presets::State> state;
        std::string name;
        int current = -1;
        std::array<double, kControls.size()> reference{};  // what its changed mark is against
        std::shared_ptr<const cabinet::UserImpulse> user;   // the user IR with its settings
    };
    std::array<Slot, 2> slots;
    int active_slot = 0;
    // Naming a user preset: the text typed so far.
    bool naming = false;
    std::string typed;
    // The name of a user preset the player was asked about replacing: a
    // second Return (or OK) with this name typed replaces it.
    std::string asked_replace;
    std::string status;          // the last save's outcome, shown for a while
    std::uint32_t status_ms = 0;
    bool status_asks = false;    // the status is the question about replacing, shown while it stands
    PanelRect notice{};          // where the status shows wrapped, empty when it fits its place
};
