// Image services: holders of decoded bitmaps, loading from the module's
// embedded images or from files, and unscaled blits.
#include <cmath>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/draw_context.h"
#include "platform/os/embedded_resources.h"
#include "platform/os/os.h"
#include "plugin/chostex.h"
#include "plugin/hostex_drawing.h"

struct HostexImage {
    CBitmap* bitmap = nullptr;  // one reference, or none
};

namespace {

void Release(HostexImage* holder) {
    if (holder->bitmap) holder->bitmap->forget();
    holder->bitmap = nullptr;
}

// Keeps a decoded bitmap only when it has pixels.
VstInt32 Keep(HostexImage* holder, CBitmap* bitmap) {
    if (bitmap && bitmap->getWidth() > 0 && bitmap->getHeight() > 0) {
        holder->bitmap = bitmap;
        return 1;
    }
    if (bitmap) bitmap->forget();
    return 0;
}

template <class Name>
VstInt32 LoadResource(HostexImage* holder, Name name) {
    if (!holder) return 0;
    Release(holder);
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!os::FindEmbeddedResource("DATA", name, data, size)) return 0;
    return Keep(holder, CBitmap::Decode(data, size));
}

}  // namespace

HostexImage* HostexNewImage() { return new HostexImage; }

VstInt32 HostexDeleteImage(HostexImage* holder) {
    if (!holder) return 0;
    Release(holder);
    delete holder;
    return 1;
}

VstInt32 HostexLoadImageResource(HostexImage* holder, VstInt32 number) { return LoadResource(holder, number); }

VstInt32 HostexLoadImageNamedResource(HostexImage* holder, const char* name) {
    return name ? LoadResource(holder, name) : 0;
}

VstInt32 HostexLoadImageFile(HostexImage* holder, const char* path) {
    if (!holder) return 0;
    Release(holder);
    if (!path) return 0;
    return Keep(holder, CBitmap::DecodeFile(os::NativePath(path).c_str()));
}

double HostexImageWidth(HostexImage* holder) {
    return holder && holder->bitmap ? holder->bitmap->getWidth() : 0.0;
}

double HostexImageHeight(HostexImage* holder) {
    return holder && holder->bitmap ? holder->bitmap->getHeight() : 0.0;
}

VstInt32 HostexDrawImageAlphaBlend(HostexImage* holder, CHostex* wrapper, double left, double top, double right,
                                   double bottom, double sourceX, double sourceY, int alpha) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context || !holder || !holder->bitmap) return 0;
    // Whole pixels: the area's size, not its corners, is what is copied.
    double x = std::trunc(left), y = std::trunc(top);
    CRect destination{x, y, x + std::trunc(right - left), y + std::trunc(bottom - top)};
    CPoint source{std::trunc(sourceX), std::trunc(sourceY)};
    context->drawBitmap(*holder->bitmap, destination, source, static_cast<std::uint8_t>(alpha));
    return 1;
}

VstInt32 HostexDrawImage(HostexImage* holder, CHostex* wrapper, double left, double top, double right,
                         double bottom, double sourceX, double sourceY) {
    return HostexDrawImageAlphaBlend(holder, wrapper, left, top, right, bottom, sourceX, sourceY, 255);
}

VstInt32 HostexDrawImageTransparent(HostexImage* holder, CHostex* wrapper, double left, double top, double right,
                                    double bottom, double sourceX, double sourceY) {
    return HostexDrawImage(holder, wrapper, left, top, right, bottom, sourceX, sourceY);
}

VstInt32 HostexGetTransparentColor(HostexImage* holder, VstInt32* red, VstInt32* green, VstInt32* blue,
                                   VstInt32* alpha) {
    if (!holder || !holder->bitmap) return 0;
    const CColor& c = holder->bitmap->transparentColor;
    if (red) *red = c.red;
    if (green) *green = c.green;
    if (blue) *blue = c.blue;
    if (alpha) *alpha = c.alpha;
    return 1;
}

VstInt32 HostexSetTransparentColor(HostexImage* holder, int red, int green, int blue, int alpha) {
    if (!holder || !holder->bitmap) return 0;
    holder->bitmap->transparentColor = CColor{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                              static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(alpha)};
    return 1;
}

VstInt32 HostexGetNoAlpha(HostexImage* holder, VstInt32* flag) {
    if (!holder || !holder->bitmap) return 0;
    if (flag) *flag = holder->bitmap->noAlpha ? 1 : 0;
    return 1;
}

VstInt32 HostexSetNoAlpha(HostexImage* holder, VstInt32 flag) {
    if (!holder || !holder->bitmap) return 0;
    holder->bitmap->noAlpha = flag != 0;
    return 1;
}
