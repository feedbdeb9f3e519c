// The factory preset files as built into the binary (made at build time
// from presets/*.fxp in the order of presets/library.txt).
#pragma once

#include <cstddef>

namespace presets {

struct EmbeddedFile {
    const char* stem;  // the file name without .fxp
    const unsigned char* bytes;
    std::size_t size;
};

extern const EmbeddedFile kEmbeddedFactory[];
extern const std::size_t kEmbeddedFactoryCount;

}  // namespace presets
