// The rig page's cabinet list, browsed as the presets are: the name of the
// cabinet in use between previous and next, and the list opened from the
// name (Off, the built-in cabinets, the files of the player's cabinet
// folder). Its layout on the cabinet's plate, and what it holds between
// drawing passes. Editor thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "effect/cabinet/user_impulse.h"
#include "effect/controls.h"

namespace cabinet_bar {

// The top row of the plate (rig_layout::kCabinetPlate).
constexpr PanelRect kPrevious = {34, 28, 58, 50};
constexpr PanelRect kName = {62, 28, 268, 50};
constexpr PanelRect kNext = {272, 28, 296, 50};
// The list opens under the name, over the page: at most kListRows rows of
// kRowHeight (the wheel scrolls a longer one), and under them, while a
// file that cannot be played is hovered or was pressed, its reason in
// lines of kReasonLine.
constexpr double kListTop = 51, kRowHeight = 16, kReasonLine = 14;
constexpr int kListRows = 12, kReasonLines = 3;

}  // namespace cabinet_bar

// One entry of the list: Off or a built-in cabinet (choice 0 to 4), or the
// player's own IR (choice User) from a file of the folder, or the one in use
// when no file of the folder has its name (it came from a saved state, or
// its file has gone since).
struct CabinetItem {
    std::string name;
    int choice = 0;    // the Cabinet value it sets
    std::string path;  // a file's, UTF-8; empty for every other entry
    bool usable = true;
    std::string problem;  // why a file cannot be played
};

struct CabinetBarState {
    std::vector<CabinetItem> items;
    bool listed = false;
    // The user IR in use when the items were made (had_impulse: there was
    // one): the items are made again when another one has come since.
    std::weak_ptr<const cabinet::UserImpulse> listed_impulse;
    bool had_impulse = false;
    bool list_open = false;
    int list_scroll = 0;  // the first item row shown
    int pressed = -1;     // the file that cannot be played pressed last: its reason shows
};
