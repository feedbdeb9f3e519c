// The preset bar on the panel: the preset's name with its changed mark,
// previous and next, the list opened from the name, saving, A and B, and
// the button that turns to the other page.
// Drawn with the panel's primitives, so it is sharp at every scale.
#include <algorithm>
#include <cmath>

#include "effect/panel_painter.h"
#include "effect/zandrel_effect.h"

namespace {

using namespace preset_bar;
using namespace panel_paint;

enum Element { kNoElement, kPreviousElement, kNameElement, kNextElement, kSaveElement, kAElement, kBElement,
               kCopyElement, kPageElement };

struct Placed {
    Element element;
    PanelRect rect;
};
constexpr Placed kElements[] = {{kPreviousElement, kPrevious}, {kNameElement, kName}, {kNextElement, kNext},
                                {kSaveElement, kSave},         {kAElement, kSlotA},   {kBElement, kSlotB},
                                {kCopyElement, kCopy},         {kPageElement, kPage}};

Element ElementAt(double x, double y) {
    for (const Placed& p : kElements)
        if (p.rect.contains(x, y)) return p.element;
    return kNoElement;
}

bool IsZero(double v) { return IsEqual(v, 0.0); }

}  // namespace

int TZandrelEffect::preset_list_row_at(double x, double y) const {
    const PresetBarState& bar = preset_bar_state;
    const int shown = std::min(kListRows, static_cast<int>(bar.items.size()));
    const double top = kListTop + 1;  // the rows start inside the list's trim
    if (x < kName.left || x >= kName.right || y < top || y >= top + shown * kRowHeight) return -1;
    const int row = static_cast<int>((y - top) / kRowHeight) + bar.list_scroll;
    return row < static_cast<int>(bar.items.size()) ? row : -1;
}

bool TZandrelEffect::preset_list_covers(double x, double y) const {
    const PresetBarState& bar = preset_bar_state;
    const int shown = std::min(kListRows, static_cast<int>(bar.items.size()));
    return bar.list_open && PanelRect{kName.left, kListTop, kName.right, kListTop + std::max(shown, 1) * kRowHeight + 2}
                                .contains(x, y);
}

void TZandrelEffect::preset_bar_input() {
    PresetBarState& bar = preset_bar_state;
    if (!bar.listed) refresh_preset_items();  // the editor's first pass: the list the settings match against
    if (!bar.has_reference) take_reference();
    match_preset();
    const bool press = !IsZero(panel.left_press_edge) && IsZero(panel.capture_flag);
    const bool right_press = !IsZero(panel.right_press_edge);

    if (bar.list_open) {
        const int count = static_cast<int>(bar.items.size());
        const double bottom = kListTop + std::min(kListRows, count) * kRowHeight;
        const PanelRect list = {kName.left, kListTop, kName.right, bottom};
        if (!IsZero(snap_wheel) && list.contains(snap_wheel_x, snap_wheel_y)) {
            const int most = std::max(0, count - kListRows);
            bar.list_scroll = std::clamp(bar.list_scroll - static_cast<int>(snap_wheel), 0, most);
            snap_wheel = 0;  // the list's, not a knob's
        }
        if (press || right_press) {
            const int row = preset_list_row_at(snap_x, snap_y);
            const bool kept = press && row >= 0 && !bar.items[static_cast<std::size_t>(row)].usable;
            if (press && row >= 0) choose_preset(row);
            if (!kept) bar.list_open = false;  // a preset that cannot load keeps the list open
            panel.ConsumePresses();
        }
        return;
    }
    if (!press) return;
    if (bar.notice.contains(snap_x, snap_y)) {  // a press on a message puts it away, and is no knob's
        if (!bar.status_asks) bar.status.clear();
        panel.ConsumePresses();
        return;
    }
    const Element element = ElementAt(snap_x, snap_y);
    if (element == kNoElement) {
        bar.naming = false;  // a press elsewhere gives the name up
        return;
    }
    panel.ConsumePresses();
    if (bar.naming && element != kSaveElement && element != kNameElement) bar.naming = false;
    switch (element) {
        case kPreviousElement: step_preset(-1); break;
        case kNextElement: step_preset(+1); break;
        case kNameElement:
            if (bar.naming) break;
            refresh_preset_items();
            bar.list_open = true;
            bar.list_scroll = std::clamp(bar.current - kListRows / 2, 0,
                                         std::max(0, static_cast<int>(bar.items.size()) - kListRows));
            break;
        case kSaveElement:
            if (bar.naming)
                finish_naming();
            else
                begin_naming();
            break;
        case kAElement: switch_slot(0); break;
        case kBElement: switch_slot(1); break;
        case kCopyElement: copy_slot(); break;
        case kPageElement: show_page(panel.page == kRigPage ? kAmpPage : kRigPage); break;
        case kNoElement: break;
    }
}

void TZandrelEffect::draw_preset_bar() {
    PresetBarState& bar = preset_bar_state;
    Painter paint{*this};
    const Element hover = ElementAt(snap_x, snap_y);
    auto fill_for = [&](Element e) -> const double(&)[3] { return hover == e ? kHoverRgb : kBoxRgb; };

    paint.Box(kPrevious, fill_for(kPreviousElement));
    paint.Arrow(kPrevious, -1);
    paint.Box(kNext, fill_for(kNextElement));
    paint.Arrow(kNext, +1);

    paint.Box(kName, bar.naming ? kHoverRgb : fill_for(kNameElement));
    if (bar.naming) {
        const bool caret_on = (TicksMs() / 500) % 2 == 0;
        paint.Text(bar.typed + (caret_on ? "_" : " "), kName, 0);
    } else {
        // A name too long for the field ends in "..." before its mark.
        paint.Text(fitted_text(program_name, settings_changed() ? " *" : "", kName.right - kName.left - 34), kName, 0);
        // The list's mark at the box's right end.
        paint.Text(bar.list_open ? "^" : "v", {kName.right - 22, kName.top, kName.right - 4, kName.bottom}, 1);
    }
    paint.Box(kSave, fill_for(kSaveElement));
    paint.Text(bar.naming ? "OK" : "SAVE", kSave, 1);

    paint.Box(kSlotA, bar.active_slot == 0 ? kLitRgb : fill_for(kAElement));
    paint.Text("A", kSlotA, 1);
    paint.Box(kSlotB, bar.active_slot == 1 ? kLitRgb : fill_for(kBElement));
    paint.Text("B", kSlotB, 1);
    paint.Box(kCopy, fill_for(kCopyElement));
    paint.Text(bar.active_slot == 0 ? "A>B" : "B>A", kCopy, 1);
    paint.Box(kPage, panel.page == kRigPage ? kLitRgb : fill_for(kPageElement));
    paint.Text("RIG", kPage, 1);

    draw_preset_notice();

    if (!bar.list_open) return;
    const int count = static_cast<int>(bar.items.size());
    const int shown = std::min(kListRows, count);
    const PanelRect list = {kName.left, kListTop, kName.right, kListTop + std::max(shown, 1) * kRowHeight + 2};
    paint.Box(list, kBoxRgb);
    if (count == 0) return;
    const int row_under = preset_list_row_at(snap_x, snap_y);
    for (int k = 0; k < shown; ++k) {
        const int i = k + bar.list_scroll;
        const PresetItem& item = bar.items[static_cast<std::size_t>(i)];
        const PanelRect row = {list.left + 1, kListTop + 1 + k * kRowHeight, list.right - 1,
                               kListTop + 1 + (k + 1) * kRowHeight};
        if (i == row_under && item.usable) {
            paint.Colour(kHoverRgb);
            FillRect(row.left, row.top, row.right, row.bottom);
        }
        if (i > 0 && !item.factory && bar.items[static_cast<std::size_t>(i - 1)].factory) {
            paint.Colour(kEdgeRgb);  // the user's presets begin under this line
            FillRect(row.left + 4, row.top, row.right - 4, row.top + 1);
        }
        // A name too long for the row ends in "...", before what is wrong with it.
        const std::string text = fitted_text((i == bar.current ? "> " : "  ") + item.name,
                                             item.usable ? "" : " (" + item.problem + ")", row.right - row.left - 26);
        paint.Text(text, row, 0, item.usable ? kTextRgb : kDimRgb);
    }
    if (count > shown) {  // more above or below: the wheel scrolls
        paint.Text(bar.list_scroll > 0 ? "^" : "", {list.right - 20, kListTop, list.right - 4, kListTop + kRowHeight}, 1);
        paint.Text(bar.list_scroll + shown < count ? "v" : "",
                   {list.right - 20, list.bottom - kRowHeight - 2, list.right - 4, list.bottom}, 1);
    }
}
