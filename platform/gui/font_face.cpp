/*
 * Finds font faces by family and style or by file path, and measures and rasterises their text
 * with stb_truetype. A family lookup ends in a parsed face, made from a file through the path
 * cache or straight from bytes in memory. Measuring and layout share one glyph walk, so widths
 * agree with drawn positions; layout then takes bitmaps from the face's own cache. Faces stay in
 * process-wide maps, failures included as null. Locks nest in one direction, family lookup, then
 * path cache, so loading by path must not call back into the family lookup.
 */
#include "platform/gui/font_face.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/gui/font_lookup.h"
#include "platform/gui/geometry.h"

namespace {

// Font files larger than this are not read.
constexpr long kMaxFontFileBytes = 64L * 1024 * 1024;
// The glyph cache starts over past either bound.
constexpr std::size_t kMaxCachedGlyphs = 4096;
// Counts coverage bytes; both bounds apply to each face separately, as each has its own cache.
constexpr std::size_t kMaxCachedBytes = 8u * 1024 * 1024;

// An empty result stands for any failure: no such file, a size of zero or over the limit, or a
// short read. FromData then turns it away as too short.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0 && size <= kMaxFontFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<std::size_t>(size));
            if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
        }
    }
    std::fclose(file);
    return bytes;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Guards FacesByPath.
std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// One style wins when several bits are set: bold with italic gives italic, and underline beats
// both.
std::int32_t FaceStyleInEffect(std::int32_t style) {
    if (style & kUnderlineFace) return kUnderlineFace;
    if (style & kItalicFace) return kItalicFace;
    if (style & kBoldFace) return kBoldFace;
    return kNormalFace;
}

struct FontFace::Impl {
    // stb_truetype's info keeps a pointer into these bytes, so they must not be changed or resized
    // once FromData has run.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0;  // font units

    // Guards glyphs and glyphBytes, which change even in const calls.
    mutable std::mutex glyphMutex;
    mutable std::unordered_map<std::uint64_t, std::shared_ptr<const Glyph>> glyphs;
    mutable std::size_t glyphBytes = 0;

    // Pixel size here means ascent to descent, not the em square.
    float scale(double pixelSize) const { return stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize)); }

    std::shared_ptr<const Glyph> glyph(int index, double pixelSize, int quarter) const {
        const auto sizeKey = static_cast<std::uint64_t>(std::lround(pixelSize * 64));
        // Index from bit 32, size in 64ths of a pixel from bit 2, quarter in the low two bits.
        // Size 12.5 at quarter 3 gives 800 * 4 + 3 = 3203 below the index. A quarter above 3 would
        // spill into the size.
        const std::uint64_t key = (static_cast<std::uint64_t>(index) << 32) | (sizeKey << 2) |
                                  static_cast<std::uint64_t>(quarter);
        const std::lock_guard<std::mutex> lock(glyphMutex);
        if (auto found = glyphs.find(key); found != glyphs.end()) return found->second;

        auto made = std::make_shared<Glyph>();
        const float s = scale(pixelSize);
        const float shift = static_cast<float>(quarter) / 4.0f;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&info, index, s, s, shift, 0, &x0, &y0, &x1, &y1);
        // A blank glyph, such as a space, is cached with empty coverage, which layout takes as
        // nothing to draw.
        if (x1 > x0 && y1 > y0) {
            made->left = x0;
            made->top = y0;
            made->width = x1 - x0;
            made->height = y1 - y0;
            made->coverage.resize(static_cast<std::size_t>(made->width) * static_cast<std::size_t>(made->height));
            stbtt_MakeGlyphBitmapSubpixel(&info, made->coverage.data(), made->width, made->height, made->width, s, s,
                                          shift, 0, index);
        }
        // Clearing drops the cache's references alone; glyphs already handed out by layout live on
        // through their shared pointers.
        if (glyphs.size() >= kMaxCachedGlyphs || glyphBytes > kMaxCachedBytes) {
            glyphs.clear();
            glyphBytes = 0;
        }
        glyphBytes += made->coverage.size();
        glyphs.emplace(key, made);
        return made;
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the Impl needs its complete type.
FontFace::~FontFace() = default;

namespace {

std::map<std::string, std::shared_ptr<FontFace>>& FacesByPath() {
    static std::map<std::string, std::shared_ptr<FontFace>> faces;
    return faces;
}

}  // namespace

// The face at index in font data (a font or a collection), or null.
std::shared_ptr<FontFace> FontFace::FromData(std::unique_ptr<Impl> impl, int index) {
    if (impl->data.size() < 12) return nullptr;  // not even a font header
    const int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), index);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) return nullptr;
    int descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &descent, &lineGap);
    // This height is the divisor of the scale. With ascent 1900 and descent -500 it is 2400, so 24
    // pixels give a scale of 0.01 and an ascent of 19 pixels.
    if (impl->ascent - descent <= 0) return nullptr;
    return std::shared_ptr<FontFace>(new FontFace(std::move(impl)));
}

// The lock is held while reading, so two threads never load one file twice. A null face is
// remembered too, so a failed path is not tried again.
std::shared_ptr<FontFace> FontFace::Load(const std::string& path) {
    const std::lock_guard<std::mutex> lock(CacheMutex());
    auto& faces = FacesByPath();
    if (auto found = faces.find(path); found != faces.end()) return found->second;

    auto impl = std::make_unique<Impl>();
    impl->data = ReadFile(path);
    std::shared_ptr<FontFace> face = FromData(std::move(impl), 0);
    faces.emplace(path, face);
    return face;
}

std::shared_ptr<FontFace> FontFace::Get(const std::string& family, std::int32_t style) {
    static std::mutex mutex;  // one lookup at a time; Load takes its own lock
    static std::map<std::pair<std::string, std::int32_t>, std::shared_ptr<FontFace>> faces;
    const std::int32_t faceStyle = FaceStyleInEffect(style) & (kBoldFace | kItalicFace);
    const auto key = std::make_pair(LowerAscii(family), faceStyle);
    const std::lock_guard<std::mutex> lock(mutex);
    if (auto found = faces.find(key); found != faces.end()) return found->second;
    std::shared_ptr<FontFace> face;
    FontSource source;
    if (FindFont(family, faceStyle, source)) {
        // Going through Load lets families that resolve to the same file share one face and its
        // glyph cache.
        if (!source.file.empty()) {
            face = Load(source.file);
        } else {
            auto impl = std::make_unique<Impl>();
            impl->data = std::move(source.data);
            face = FromData(std::move(impl), source.faceIndex);
        }
    }
    faces.emplace(key, face);
    return face;
}

// The range test comes before the cast to int; glyph 0 is the font's missing-character glyph.
bool FontFace::hasGlyph(char32_t character) const {
    return character <= 0x10FFFF && stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(character)) != 0;
}

double FontFace::ascent(double pixelSize) const { return impl_->ascent * static_cast<double>(impl_->scale(pixelSize)); }

namespace {

// Walks the glyphs of text at scale s from pen: for each, calls
// visit(glyph index, pen before it, its advance) after kerning, then moves the
// pen on. Returns the pen after the last glyph.
template <class Visit>
double WalkGlyphs(const stbtt_fontinfo& info, std::u32string_view text, double s, double pen, Visit visit) {
    int previous = -1;
    for (const char32_t c : text) {
        const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
        // Kerning moves the pen before the visit. At scale 0.01, an advance of 1200 and a kern of
        // -50 put the second glyph at 11.5.
        if (previous >= 0) pen += stbtt_GetGlyphKernAdvance(&info, previous, index) * s;
        int advanceWidth = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, index, &advanceWidth, &bearing);
        visit(index, pen, advanceWidth * s);
        pen += advanceWidth * s;
        previous = index;
    }
    return pen;
}

}  // namespace

double FontFace::advance(std::u32string_view text, double pixelSize) const {
    // The negated comparison also rejects NaN.
    if (!(pixelSize > 0) || !std::isfinite(pixelSize)) return 0;
    return WalkGlyphs(impl_->info, text, impl_->scale(pixelSize), 0.0, [](int, double, double) {});
}

std::vector<FontFace::PlacedGlyph> FontFace::layout(std::u32string_view text, double pixelSize, double originX,
                                                    double visibleLeft, double visibleRight) const {
    std::vector<PlacedGlyph> placed;
    if (!(pixelSize > 0) || pixelSize > kMaxRasterSize || !std::isfinite(originX)) return placed;
    // Glyphs out of view still move the pen; they just cost no bitmap.
    WalkGlyphs(impl_->info, text, impl_->scale(pixelSize), originX, [&](int index, double pen, double advance) {
        // A glyph's ink stays within about a size of its advance box.
        const bool visible = pen + advance + pixelSize >= visibleLeft && pen - pixelSize < visibleRight;
        if (!visible) return;
        double column = std::floor(pen);
        int quarter = static_cast<int>(std::lround((pen - column) * 4));
        // Pen 10.4 becomes column 10, quarter 2. Pen 10.9 rounds to quarter 4, which carries to
        // column 11, quarter 0, keeping the cache key's two bits in range.
        if (quarter == 4) {
            column += 1;
            quarter = 0;
        }
        auto glyph = impl_->glyph(index, pixelSize, quarter);
        if (!glyph->coverage.empty()) placed.push_back({std::move(glyph), static_cast<std::int64_t>(column)});
    });
    return placed;
}
