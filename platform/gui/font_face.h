// A realised font face: a TrueType/OpenType file loaded once per process,
// measuring text and turning it into glyph coverage at any pixel size.
//
// Sizes are pixel heights: a face at size s spans s pixels from its ascent
// to its descent, so a line box s pixels high holds it exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The one face style that takes effect among the CTxtFace bits: underline,
// then italic, then bold, else normal.
std::int32_t FaceStyleInEffect(std::int32_t style);

class FontFace {
public:
    // Coverage of one glyph: width x height bytes, row by row, placed with
    // its top-left at (left, top) from the pen position on the baseline.
    struct Glyph {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<std::uint8_t> coverage;
    };
    // A glyph of a laid-out text, with the pen's whole-pixel column.
    struct PlacedGlyph {
        std::shared_ptr<const Glyph> glyph;
        std::int64_t penX = 0;
    };

    // The face of family for style (the face style in effect: underline
    // takes the normal face), or null when the family is not installed.
    // Looked up once per (family, ASCII case ignored; face style) in the
    // process, and each file is read once.
    static std::shared_ptr<FontFace> Get(const std::string& family, std::int32_t style);
    // The face in a font file (the first face of a collection), or null
    // when it cannot be read as a font. Cached by path.
    static std::shared_ptr<FontFace> Load(const std::string& path);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Pixels from the top of the line box to the baseline.
    double ascent(double pixelSize) const;
    // Whether the face has a glyph of its own for the character.
    bool hasGlyph(char32_t character) const;
    // The advance width of the text in pixels, kerning included.
    double advance(std::u32string_view text, double pixelSize) const;
    // The text's glyphs with the pen starting at originX, each glyph at a
    // quarter-pixel position. Glyphs that cannot reach the columns
    // [visibleLeft, visibleRight) are left out; so is everything for a size
    // outside (0, kMaxRasterSize].
    std::vector<PlacedGlyph> layout(std::u32string_view text, double pixelSize, double originX,
                                    double visibleLeft, double visibleRight) const;

    static constexpr double kMaxRasterSize = 1024;

private:
    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> impl);
    static std::shared_ptr<FontFace> FromData(std::unique_ptr<Impl> impl, int index);

    std::unique_ptr<Impl> impl_;
};
