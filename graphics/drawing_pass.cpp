// The start of every drawing pass, before the effect's drawing section runs.
#include "plugin/hostex_services.h"
#include "runtime/zandrel.h"

void TZandrel::RunGfx() {
    VstInt32 width = 0, height = 0;
    if (HostexGetEditorSize(wrapper, &width, &height)) {
        surface_width = width;
        surface_height = height;
    }
    snap_buttons = mouse_buttons;
    snap_x = mouse_x;
    snap_y = mouse_y;
    color_r = color_g = color_b = 0.0;
    color_a = 1.0;
    pen_x = pen_y = 0.0;
    OnGfx();
}
