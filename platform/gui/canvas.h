// The software surface the editor draws into: 32-bit pixels 0xAARRGGBB,
// row by row from the top, as the window backends present them.
#pragma once

#include <cstdint>
#include <vector>

struct Canvas {
    Canvas() = default;
    Canvas(int w, int h, std::uint32_t fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
