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

    std::map<std::int32_t, FontSlot> font_slots;

protected:
    CZandrelFonts() = default;
    ~CZandrelFonts() = default;
};
