// X11 images in and out of windows: freeing an image over pixels Xlib does
// not own, and reading a window's pixels back from the server. Header only,
// so that programs which do not link the editor toolkit (the snapshot tool,
// the window tests) read back the same way the backend draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11_image {

// Frees an image made over pixels of our own: the record goes, the pixels
// stay with their owner. Leaves image null; a null image is left alone.
inline void DestroyOverPixels(XImage*& image) {
    if (!image) return;
    image->data = nullptr;  // not Xlib's to free
    XDestroyImage(image);
    image = nullptr;
}

// The width x height pixels of window from (x, y), row after row, as
// XGetPixel gives them for the window's depth (0xRRGGBB on the 24-bit
// TrueColor visuals the editor uses); empty when the server gives no image.
inline std::vector<std::uint32_t> ReadWindow(Display* display, Window window, int x, int y, int width, int height) {
    std::vector<std::uint32_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)));
    XDestroyImage(image);
    return pixels;
}

}  // namespace x11_image
