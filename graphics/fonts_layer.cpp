/*
 * Keeps the requested font in its slot, then selects it in whole pixels, with Verdana standing in
 * when the face cannot be selected.
 */
#include "graphics/fonts_layer.h"

#include <cmath>

#include "plugin/hostex_drawing.h"

void CZandrelFonts::SetFontSlot(double slot, const std::string& face, double size, std::int32_t style) {
    font_slots[ToInt(slot)] = FontSlot{face, size, style};
    auto pixels = static_cast<std::int32_t>(std::isfinite(size) ? std::trunc(size) : 0.0);
    if (!HostexSelectFont(wrapper, face.c_str(), pixels, style)) HostexSelectFont(wrapper, "verdana", pixels, style);
}
