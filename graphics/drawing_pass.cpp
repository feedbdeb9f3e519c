// The start of every drawing pass, before the effect's drawing section runs:
// a step of the effect's section, drawing nothing, for each mouse transition
// queued since the last pass but the last, then the section once, drawn.
#include <cmath>

#include "graphics/color_bytes.h"
#include "plugin/hostex_drawing.h"
#include "plugin/hostex_services.h"
#include "runtime/conventions.h"
#include "runtime/zandrel.h"

void TZandrel::RunGfx() {
    VstInt32 width = 0, height = 0;
    if (HostexGetEditorSize(wrapper, &width, &height)) {
        surface_width = width;
        surface_height = height;
    }
    drawing_muted = true;
    while (TakeQueuedStep()) RunGfxSection();
    drawing_muted = false;
    TakeMouseSnapshot();
    RunGfxSection();
}

void TZandrel::RunGfxSection() {
    if (!IsEqual(clear_color, 0.0) && !drawing_muted) {
        // Low byte red, then green, then blue, of the truncated value.
        double packed = std::trunc(clear_color);
        auto bits = std::isfinite(packed) && std::fabs(packed) < 9.2e18 ? static_cast<long long>(packed) : 0LL;
        color_r = static_cast<double>(bits & 0xFF) / 255.0;
        color_g = static_cast<double>((bits >> 8) & 0xFF) / 255.0;
        color_b = static_cast<double>((bits >> 16) & 0xFF) / 255.0;
        color_a = 1.0;
        HostexSetFillColor(wrapper, ColorByte(color_r), ColorByte(color_g), ColorByte(color_b), 255);
        HostexSetDrawMode(wrapper, 0);
        HostexDrawRect(wrapper, 0, 0, std::floor(surface_width), std::floor(surface_height), 1);
    }
    color_r = color_g = color_b = 0.0;
    color_a = 1.0;
    pen_x = pen_y = 0.0;
    OnGfx();
}
