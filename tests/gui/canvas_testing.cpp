/*
 * Turns a drawn canvas into something a test can assert on: the box and count of its changed
 * pixels, or a verdict against a stored PNG. MatchesGolden has two modes, chosen by an environment
 * variable on each call: it either encodes the canvas over the golden file, or decodes that file
 * through CBitmap and compares it pixel by pixel. Pixels are 0xAARRGGBB on both sides, and
 * EncodePng reorders them into the bytes stb_image_write expects. No state is kept between calls.
 */
#include "canvas_testing.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

// Static, so this test program may also link another copy of the encoder.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/gui/bitmap.h"

namespace gui_testing {

Ink InkOf(const Canvas& canvas, std::uint32_t background) {
    Ink ink;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if (canvas.at(x, y) == background) continue;
            // The first differing pixel sets all four edges. Without that, the starting left and
            // top of 0 would survive std::min and the box would always reach the canvas corner.
            if (ink.count++ == 0) {
                ink.left = ink.right = x;
                ink.top = ink.bottom = y;
            }
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// pixels must hold width * height entries, row by row, since the encoder reads that many from the
// packed copy. Shifting makes the byte order independent of the machine: 0x80FF0000 becomes FF 00
// 00 80.
std::vector<unsigned char> EncodePng(int width, int height, const std::vector<std::uint32_t>& pixels) {
    std::vector<unsigned char> rgba;
    rgba.reserve(pixels.size() * 4);
    for (const std::uint32_t p : pixels) {
        rgba.push_back(static_cast<unsigned char>(p >> 16));
        rgba.push_back(static_cast<unsigned char>(p >> 8));
        rgba.push_back(static_cast<unsigned char>(p));
        rgba.push_back(static_cast<unsigned char>(p >> 24));
    }
    std::vector<unsigned char> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // Appending keeps the result right however many pieces the encoder delivers.
            auto* out = static_cast<std::vector<unsigned char>*>(context);
            const auto* bytes = static_cast<const unsigned char*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

::testing::AssertionResult MatchesGolden(const Canvas& canvas, const std::string& name, int tolerance) {
    const std::string path = std::string(BRUMHOLD_TEST_DATA) + "/" + name + ".png";
    const char* update = std::getenv("BRUMHOLD_UPDATE_GOLDENS");
    // Only the exact value 1 rewrites goldens; with anything else the comparison runs. Rewriting
    // reports success without comparing, so a run in this mode says nothing about the drawing.
    if (update != nullptr && std::string(update) == "1") {
        const std::vector<unsigned char> png = EncodePng(canvas.width, canvas.height, canvas.pixels);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
        return ::testing::AssertionSuccess() << "rewrote " << path;
    }
    const auto release = [](CBitmap* b) {
        if (b) b->forget();
    };
    const std::unique_ptr<CBitmap, decltype(release)> golden(CBitmap::DecodeFile(path.c_str()), release);
    if (!golden) return ::testing::AssertionFailure() << "cannot read " << path;
    // This must come before the loops, which index the golden by the canvas's width and height.
    if (golden->getWidth() != canvas.width || golden->getHeight() != canvas.height) {
        return ::testing::AssertionFailure() << path << " is " << golden->getWidth() << "x" << golden->getHeight()
                                             << ", the canvas " << canvas.width << "x" << canvas.height;
    }
    int mismatches = 0;
    std::ostringstream first;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint32_t want = golden->pixels()[static_cast<std::size_t>(y) * canvas.width + x];
            const std::uint32_t got = canvas.at(x, y);
            bool differs = false;
            for (int shift = 0; shift < 32; shift += 8) {
                // The channels are compared as signed ints, so a darker golden gives a negative
                // difference instead of wrapping. Each channel, alpha included, has the tolerance
                // to itself: 0x80 against 0x7F differs by 1 and passes at 2.
                const int difference =
                    static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF);
                differs = differs || std::abs(difference) > tolerance;
            }
            // The count goes up for every differing pixel, but only the first eight are described,
            // which keeps the message short when a whole image is off.
            if (differs && mismatches++ < 8) {
                first << "\n  (" << x << ", " << y << "): golden " << std::hex << want << ", drawn " << got
                      << std::dec;
            }
        }
    }
    if (mismatches == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatches << " pixels differ from " << path << first.str();
}

}  // namespace gui_testing
