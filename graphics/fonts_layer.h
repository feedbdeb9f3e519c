// Runtime layer of font slots: a face, size and style per slot number, set
// by effect code during a drawing pass.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "runtime/files.h"

struct FontSlot {
    std::string face;
    double size = 0;  // pixels
    std::int32_t style = 0;
};

class CZandrelFonts : public CZandrelFiles {
public:
    // [ui thread, inside a paint] Stores the slot and selects its font; a
    // face the wrapper refuses is replaced by "verdana".
    void SetFontSlot(double slot, const std::string& face, double size, std::int32_t style);

    // [ui thread] Whether the slot's font draws the character (a code point)
    // with a glyph of its own; true for a slot not set yet, or a font that
    // is not installed (then it draws no text at all).
    bool FontSlotDrawsCharacter(double slot, char32_t character) const;

    // The UTF-8 text of one code point, as the drawing calls take text;
    // empty for a surrogate or a value past U+10FFFF.
    static std::string CharacterText(char32_t character);

    std::map<std::int32_t, FontSlot> font_slots;

protected:
    CZandrelFonts() = default;
    ~CZandrelFonts() = default;
};
