// The cabinet list on the rig page: the cabinet in use by its name between
// previous and next, and the list opened from the name, with a file that
// cannot be played dimmed and its reason under the list. Editor thread
// only; presses are taken before the controls see them.
#include <algorithm>
#include <string>
#include <vector>

#include "effect/panel_painter.h"
#include "effect/zandrel_effect.h"

namespace {

using namespace cabinet_bar;
using namespace panel_paint;

bool IsZero(double v) { return IsEqual(v, 0.0); }

// Zero when no cabinet is listed; ListRect still keeps one row's height then, while the hit test
// and the drawing loop find no row.
int ShownRows(const CabinetBarState& bar) { return std::min(kListRows, static_cast<int>(bar.items.size())); }

// The outer box, trim included: the 2 is one pixel above the rows and one below, which is why rows
// start at kListTop + 1.
PanelRect ListRect(const CabinetBarState& bar) {
    return {kName.left, kListTop, kName.right, kListTop + std::max(ShownRows(bar), 1) * kRowHeight + 2};
}

}  // namespace

// Gives an index into bar.items, not a place on the screen: with list_scroll 4, a pointer two and
// a half rows below the top gives 2 + 4 = 6. It is -1 off the rows, on the top and bottom trim
// too, and does not ask whether the list is open, so callers do.
int TZandrelEffect::cabinet_list_row_at(double x, double y) const {
    const CabinetBarState& bar = cabinet_bar_state;
    const double top = kListTop + 1;  // the rows start inside the list's trim
    if (x < kName.left || x >= kName.right || y < top || y >= top + ShownRows(bar) * kRowHeight) return -1;
    const int row = static_cast<int>((y - top) / kRowHeight) + bar.list_scroll;
    return row < static_cast<int>(bar.items.size()) ? row : -1;
}

bool TZandrelEffect::cabinet_list_covers(double x, double y) const {
    return cabinet_bar_state.list_open && ListRect(cabinet_bar_state).contains(x, y);
}

void TZandrelEffect::cabinet_bar_input() {
    CabinetBarState& bar = cabinet_bar_state;
    // Turning the page closes the list, so it cannot go on taking presses while undrawn.
    if (panel.page != kRigPage) {
        bar.list_open = false;
        return;
    }
    // A left press counts only while no control holds the mouse.
    const bool press = !IsZero(panel.left_press_edge) && IsZero(panel.capture_flag);
    const bool right_press = !IsZero(panel.right_press_edge);

    if (bar.list_open) {
        const int count = static_cast<int>(bar.items.size());
        if (!IsZero(snap_wheel) && ListRect(bar).contains(snap_wheel_x, snap_wheel_y)) {
            // A positive wheel moves towards the start. A fraction is cut, so half a notch scrolls
            // nothing yet is still used up. The inner max keeps the upper bound from falling below
            // 0 for a short list, which std::clamp does not allow.
            bar.list_scroll = std::clamp(bar.list_scroll - static_cast<int>(snap_wheel), 0,
                                         std::max(0, count - kListRows));
            snap_wheel = 0;  // the list's, not a knob's
        }
        if (press || right_press) {
            const int row = cabinet_list_row_at(snap_x, snap_y);
            // A file that cannot be played keeps the list open, its reason shown.
            if (!(press && row >= 0 && !choose_cabinet(row))) bar.list_open = false;
            // Taken wherever the press fell, so closing the list does not also work the knob
            // beneath.
            panel.ConsumePresses();
        }
        // Previous, next and the name are not tested while the list is open: a press on the name
        // closes it and does not reopen it in the same pass.
        return;
    }
    if (!press) return;
    if (kPrevious.contains(snap_x, snap_y)) {
        step_cabinet(-1);
    } else if (kNext.contains(snap_x, snap_y)) {
        step_cabinet(+1);
    } else if (kName.contains(snap_x, snap_y)) {
        refresh_cabinet_items();  // afresh each time: a file added since shows
        bar.list_open = true;
        // Puts the current cabinet near the middle, after the refresh because both bounds depend
        // on the new items. With ten rows and 30 items, item 12 starts the list at 7, and item 28
        // at 20 instead of 23.
        bar.list_scroll = std::clamp(cabinet_current_item() - kListRows / 2, 0,
                                     std::max(0, static_cast<int>(bar.items.size()) - kListRows));
    } else {
        // Leaves the press unconsumed, for the controls drawn later in the pass.
        return;
    }
    panel.ConsumePresses();
}

std::string TZandrelEffect::cabinet_reason_shown() const {
    const CabinetBarState& bar = cabinet_bar_state;
    if (!bar.list_open) return {};
    const int count = static_cast<int>(bar.items.size());
    const int hovered = cabinet_list_row_at(snap_x, snap_y);
    // The row under the pointer comes first, but a playable one is passed over, so the pressed
    // file's reason stays up while the pointer crosses others. Either index may be out of range,
    // hence the check.
    for (int i : {hovered, bar.pressed})
        if (i >= 0 && i < count && !bar.items[static_cast<std::size_t>(i)].usable)
            return bar.items[static_cast<std::size_t>(i)].problem;
    return {};
}

// Runs after the controls and the rig are drawn, so the open list lies over them.
void TZandrelEffect::draw_cabinet_bar() {
    CabinetBarState& bar = cabinet_bar_state;
    Painter paint{*this};
    // The return type is spelled out because a deduced one would decay to a pointer, which Box
    // does not take.
    auto fill_for = [&](const PanelRect& r) -> const double(&)[3] {
        return r.contains(snap_x, snap_y) ? kHoverRgb : kBoxRgb;
    };
    paint.Box(kPrevious, fill_for(kPrevious));
    paint.Arrow(kPrevious, -1);
    paint.Box(kNext, fill_for(kNext));
    paint.Arrow(kNext, +1);
    paint.Box(kName, fill_for(kName));
    // The 34 is the text's 6 pixel inset, the 22 the mark takes at the right, and 6 between them.
    paint.Text(fitted_text(cabinet_name(), "", kName.right - kName.left - 34), kName, 0);
    paint.Text(bar.list_open ? "^" : "v", {kName.right - 22, kName.top, kName.right - 4, kName.bottom}, 1);
    if (!bar.list_open) return;

    const int count = static_cast<int>(bar.items.size());
    const int shown = ShownRows(bar);
    const PanelRect list = ListRect(bar);
    paint.Box(list, kBoxRgb);
    const int current = cabinet_current_item();
    const int row_under = cabinet_list_row_at(snap_x, snap_y);
    for (int k = 0; k < shown; ++k) {
        // Not checked against the items: it relies on list_scroll staying at most count - shown,
        // as the clamps on opening and scrolling leave it.
        const int i = k + bar.list_scroll;
        const CabinetItem& item = bar.items[static_cast<std::size_t>(i)];
        const PanelRect row = {list.left + 1, kListTop + 1 + k * kRowHeight, list.right - 1,
                               kListTop + 1 + (k + 1) * kRowHeight};
        if (i == row_under && item.usable) {
            paint.Colour(kHoverRgb);
            FillRect(row.left, row.top, row.right, row.bottom);
        }
        // Compares the item's index, not the screen row, so the line scrolls with its item; drawn
        // after the hover fill, which would cover it.
        if (i == cabinet::kUserChoice) {
            paint.Colour(kEdgeRgb);  // the player's own under this line
            FillRect(row.left + 4, row.top, row.right - 4, row.top + 1);
        }
        // The 26 ends the text a pixel short of the scroll marks' column.
        const std::string text = fitted_text((i == current ? "> " : "  ") + item.name, "", row.right - row.left - 26);
        paint.Text(text, row, 0, item.usable ? kTextRgb : kDimRgb);
    }
    if (count > shown) {  // more above or below: the wheel scrolls
        paint.Text(bar.list_scroll > 0 ? "^" : "", {list.right - 20, kListTop, list.right - 4, kListTop + kRowHeight}, 1);
        paint.Text(bar.list_scroll + shown < count ? "v" : "",
                   {list.right - 20, list.bottom - kRowHeight - 2, list.right - 4, list.bottom}, 1);
    }

    const std::string reason = cabinet_reason_shown();
    if (reason.empty()) return;
    const double width = list.right - list.left - 12;
    std::vector<std::string> lines = wrapped_lines(reason, width);
    if (lines.size() > static_cast<std::size_t>(kReasonLines)) {  // the rest on the last line, cut with "..."
        std::string rest;
        for (std::size_t n = kReasonLines - 1; n < lines.size(); ++n) rest += (rest.empty() ? "" : " ") + lines[n];
        lines.resize(kReasonLines);
        lines.back() = fitted_text(rest, "", width);
    }
    const double top = list.bottom + 1;
    // The 4 is a margin of two pixels above the text and two below.
    const PanelRect box = {list.left, top, list.right, top + static_cast<double>(lines.size()) * kReasonLine + 4};
    paint.Box(box, kBoxRgb);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const double y = top + 2 + static_cast<double>(n) * kReasonLine;
        paint.Text(lines[n], {box.left, y, box.right, y + kReasonLine}, 0);
    }
}
