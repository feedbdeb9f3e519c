/*
 * Keeps a face, size and style per slot number, so a slot set earlier can be asked about its
 * glyphs without being selected again.
 */
#include "graphics/fonts_layer.h"

#include <cmath>

#include "platform/gui/utf8.h"
#include "plugin/hostex_drawing.h"

bool CZandrelFonts::FontSlotDrawsCharacter(double slot, char32_t character) const {
    const auto found = font_slots.find(ToInt(slot));
    if (found == font_slots.end()) return true;
    return HostexFontDrawsCharacter(found->second.face.c_str(), found->second.style,
                                    static_cast<VstInt32>(character)) != 0;
}

std::string CZandrelFonts::CharacterText(char32_t character) { return EncodeUtf8(character); }

void CZandrelFonts::SetFontSlot(double slot, const std::string& face, double size, std::int32_t style) {
    // Stored before selection, so the slot keeps the requested face even when verdana is selected
    // instead.
    font_slots[ToInt(slot)] = FontSlot{face, size, style};
    // 13.9 becomes 13; NaN or infinity becomes 0 before the integer conversion.
    auto pixels = static_cast<std::int32_t>(std::isfinite(size) ? std::trunc(size) : 0.0);
    if (!HostexSelectFont(wrapper, face.c_str(), pixels, style)) HostexSelectFont(wrapper, "verdana", pixels, style);
}
