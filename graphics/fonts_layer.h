// Runtime layer of font slots used by the drawing section.
#pragma once

#include "runtime/files.h"

class CZandrelFonts : public CZandrelFiles {
protected:
    CZandrelFonts() = default;
    ~CZandrelFonts() = default;
};
