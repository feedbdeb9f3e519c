// A decoded image: straight (not premultiplied) 0xAARRGGBB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gui/geometry.h"
#include "platform/gui/reference_counted.h"

class CBitmap : public CBaseObject {
public:
    // Decodes PNG (or any format the decoder reads) bytes; null on failure
    // or for an image with no pixels.
    static CBitmap* Decode(const unsigned char* bytes, std::size_t size);
    // Reads and decodes a file; null on failure.
    static CBitmap* DecodeFile(const char* path);
    // An image of the given 0xAARRGGBB pixels, row by row.
    CBitmap(int width, int height, std::vector<std::uint32_t> pixels);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::uint32_t* pixels() const { return pixels_.data(); }

    // How many of the image's pixels make one pixel of the drawing it is
    // placed in: 2 for art made for twice the density. Always finite and
    // above 0.
    double getDensity() const { return density_; }
    void setDensity(double density) { density_ = density > 0 && density < 1e6 ? density : 1; }

    // Properties kept for callers; drawing ignores them.
    CColor transparentColor{0, 0, 0, 0};
    bool noAlpha = false;

private:
    friend class CDrawContext;  // reads opaque_ to copy rows whole

    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
    bool opaque_ = false;  // every pixel's alpha is 255
    double density_ = 1;
};
