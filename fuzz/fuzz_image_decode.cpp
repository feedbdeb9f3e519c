// Any bytes as an image file: decoded from memory and from a file, and when
// an image comes out, copied onto a canvas at decoded places and strengths.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <stb_image.h>  // the declarations only: the decoder is the one inside bitmap.cpp

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/draw_context.h"

namespace {

struct Forget {
    void operator()(CBitmap* bitmap) const {
        if (bitmap) bitmap->forget();
    }
};

const std::string& TempPath() {
    static const std::string path = "/tmp/brumhold_fuzz_image_" + std::to_string(getpid()) + ".png";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A hundred bytes can declare 64 million pixels, which the decoder accepts
    // by design and fills at great cost; such inputs would slow the search to
    // a crawl, so they stop here. Everything smaller is decoded in full.
    int width = 0, height = 0, channels = 0;
    if (size <= 0x7FFFFFFF && stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) &&
        static_cast<long long>(width) * height > (1LL << 20))
        return 0;
    std::unique_ptr<CBitmap, Forget> bitmap(CBitmap::Decode(data, size));
    // The file path reads the same bytes: it must agree with the memory one.
    if (size < 4096) {
        if (std::FILE* file = std::fopen(TempPath().c_str(), "wb")) {
            std::fwrite(data, 1, size, file);
            std::fclose(file);
            std::unique_ptr<CBitmap, Forget> fromFile(CBitmap::DecodeFile(TempPath().c_str()));
            std::remove(TempPath().c_str());
            if ((fromFile == nullptr) != (bitmap == nullptr)) std::abort();
        }
    }
    if (!bitmap) return 0;
    if (bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0) std::abort();
    const std::uint8_t a = size > 0 ? data[0] : 0, b = size > 1 ? data[size - 1] : 0;
    Canvas canvas(64, 48, 0xFF102030u);
    CDrawContext context(canvas, CPoint{static_cast<double>(a % 9) - 4, static_cast<double>(b % 9) - 4});
    context.setClipRect(CRect{static_cast<double>(a % 16), static_cast<double>(b % 16), 64, 48});
    const double w = bitmap->getWidth(), h = bitmap->getHeight();
    const CRect destinations[] = {{0, 0, w, h}, {-5, -7, w - 5, h - 7}, {60, 40, 60 + w, 40 + h}, {10, 10, 30, 20}};
    const CPoint offsets[] = {{0, 0}, {w / 2, h / 2}, {w - 1, h - 1}, {-3, 2}};
    for (int i = 0; i < 4; ++i) context.drawBitmap(*bitmap, destinations[i], offsets[(i + a) % 4], static_cast<std::uint8_t>(b));
    return 0;
}
