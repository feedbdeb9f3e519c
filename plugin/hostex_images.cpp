// Image services: holders of decoded bitmaps, loading from the module's
// embedded images or from files, and blits at the editor's scale.
//
// An image may have art for twice the density beside it: embedded image n
// has it as embedded image n + kDenseResourceOffset, a file res\x.png as
// res\x_2x.png. Its size is always the plain image's. At scale 1 the plain
// image is drawn as it is; at scale 2 the dense art; at any other scale the
// dense art (or, without one, the plain image) resampled once to the scale.
#include <cmath>
#include <string>
#include <type_traits>

#include "platform/gui/bitmap.h"
#include "platform/gui/bitmap_resample.h"
#include "platform/gui/draw_context.h"
#include "platform/os/embedded_resources.h"
#include "platform/os/os.h"
#include "plugin/chostex.h"
#include "plugin/hostex_drawing.h"

struct HostexImage {
    CBitmap* bitmap = nullptr;  // one reference, or none
    CBitmap* dense = nullptr;   // the same image at density 2, or none
    CBitmap* scaled = nullptr;  // made from one of them for the last other scale, or none
};

namespace {

constexpr VstInt32 kDenseResourceOffset = 1000;

void Drop(CBitmap*& bitmap) {
    if (bitmap) bitmap->forget();
    bitmap = nullptr;
}

void Release(HostexImage* holder) {
    Drop(holder->bitmap);
    Drop(holder->dense);
    Drop(holder->scaled);
}

// Dense art of exactly twice the plain image's size, marked as such; null
// for anything else.
CBitmap* AsDense(const CBitmap& plain, CBitmap* dense) {
    if (dense && dense->getWidth() == 2 * plain.getWidth() && dense->getHeight() == 2 * plain.getHeight()) {
        dense->setDensity(2);
        return dense;
    }
    if (dense) dense->forget();
    return nullptr;
}

CBitmap* DecodeResource(VstInt32 number) {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    return os::FindEmbeddedResource("DATA", number, data, size) ? CBitmap::Decode(data, size) : nullptr;
}

// "dir\x.png" -> "dir\x_2x.png"; a name without an extension gets "_2x".
std::string DensePath(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? path.substr(0, dot) + "_2x" + path.substr(dot) : path + "_2x";
}

// The bitmap to draw at the scale: made (once per scale) when needed.
const CBitmap* BitmapForScale(HostexImage& holder, double scale) {
    if (scale == 1) return holder.bitmap;
    if (holder.dense && scale == holder.dense->getDensity()) return holder.dense;
    if (holder.scaled && holder.scaled->getDensity() == scale) return holder.scaled;
    Drop(holder.scaled);
    const CBitmap& from = holder.dense ? *holder.dense : *holder.bitmap;
    holder.scaled = ResampleBitmap(from, scale / from.getDensity());
    return holder.scaled ? holder.scaled : holder.bitmap;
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
    if (!Keep(holder, CBitmap::Decode(data, size))) return 0;
    if constexpr (std::is_integral_v<Name>) {
        if (name >= 0 && name < kDenseResourceOffset)
            holder->dense = AsDense(*holder->bitmap, DecodeResource(name + kDenseResourceOffset));
    }
    return 1;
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
    if (!Keep(holder, CBitmap::DecodeFile(os::NativePath(path).c_str()))) return 0;
    holder->dense = AsDense(*holder->bitmap, CBitmap::DecodeFile(os::NativePath(DensePath(path)).c_str()));
    return 1;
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
    const CBitmap* bitmap = BitmapForScale(*holder, context->getScale());
    context->drawBitmap(*bitmap, destination, source, static_cast<std::uint8_t>(alpha));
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
