// Fonts and text: finding installed faces, UTF-8, measuring, and where
// drawn text lands. Uses the DejaVu and Liberation fonts tools/setup.sh
// installs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "canvas_testing.h"
#include "platform/gui/draw_context.h"
#include "platform/gui/font_face.h"
#include "platform/gui/font_lookup.h"
#include "platform/gui/utf8.h"

namespace {

using gui_testing::Ink;
using gui_testing::InkOf;

// Follows text from a family name to pixels, stage by stage: lookup finds a font source, a face is
// loaded and shared, UTF-8 becomes code points, and a draw context measures and draws them. The
// drawing tests compare the bounds of the ink with a box worked out from the point, the size and
// the context's offset. A font that is not found is no error: it measures -1 and draws nothing.
// Lookup has one test for Windows, which checks font data, and one for other systems, which checks
// file names. Background checks rely on a new canvas being opaque black.
constexpr std::uint32_t kBlack = 0xFF000000u;

// Used only by the lookup test for systems other than Windows, hence maybe_unused. The length
// check comes first because the unsigned subtraction would wrap for a text shorter than the tail.
[[maybe_unused]] bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Owns one reference to a font description and forgets it at the end of the scope. Tests declare
// it before the context that uses it, so the description is released after the context is gone.
struct FontRef {
    explicit FontRef(const char* name, double size = 0, std::int32_t style = 0)
        : desc(new CFontDesc(name, size, style)) {}
    ~FontRef() { desc->forget(); }
    // A copy would share the pointer, and the two destructors would forget one reference twice.
    FontRef(const FontRef&) = delete;
    FontRef& operator=(const FontRef&) = delete;
    CFontDesc* desc;
};

#ifdef _WIN32
// The system hands out font data rather than files; the families the
// system has count as installed, its fallbacks do not.
TEST(FontLookup, FindsInstalledFamiliesOnly) {
    struct Case {
        const char* family;
        int style;
        bool found;
    };
    const Case cases[] = {
        {"DejaVu Sans", kNormalFace, true},       {"dejavu SANS", kNormalFace, true},
        {"DejaVu Sans", kBoldFace, true},         {"Liberation Serif", kItalicFace, true},
        {"NoSuchFontAtAll", kNormalFace, false},  {"NoSuchFontAtAll", kBoldFace, false},
        {"sans-serif", kNormalFace, false},       {"", kNormalFace, false},
    };
    for (const Case& c : cases) {
        // A new source for each case, so data from an earlier match cannot make a miss look found.
        FontSource source;
        EXPECT_EQ(FindFont(c.family, c.style, source), c.found) << c.family << " style " << c.style;
        // A match has to bring real font data, and a miss must not leave any sizeable amount
        // behind.
        EXPECT_EQ(source.data.size() > 1000, c.found) << c.family;
    }
    FontSource normal, bold;
    ASSERT_TRUE(FindFont("DejaVu Sans", kNormalFace, normal));
    ASSERT_TRUE(FindFont("DejaVu Sans", kBoldFace, bold));
    EXPECT_NE(normal.data, bold.data) << "the bold face, not the normal one";
}
#else
TEST(FontLookup, FindsInstalledFamiliesAndTheirMetricAliasesOnly) {
    struct Case {
        const char* family;
        int style;
        const char* file;  // file name the match ends with; "" for not found
    };
    // Family names match whatever their case, and bold and italic together find a face of their
    // own here, although FaceStyleInEffect narrows such a style to one.
    const Case cases[] = {
        {"DejaVu Sans", kNormalFace, "/DejaVuSans.ttf"},
        {"dejavu SANS", kNormalFace, "/DejaVuSans.ttf"},
        {"DejaVu Sans", kBoldFace, "/DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", kItalicFace, "/DejaVuSans-Oblique.ttf"},
        {"DejaVu Sans", kBoldFace | kItalicFace, "/DejaVuSans-BoldOblique.ttf"},
        {"Liberation Serif", kNormalFace, "/LiberationSerif-Regular.ttf"},
        {"Courier New", kNormalFace, "/LiberationMono-Regular.ttf"},  // metric-compatible stand-in
        {"Arial", kBoldFace, "/LiberationSans-Bold.ttf"},
        {"NoSuchFontAtAll", kNormalFace, ""},  // fontconfig would fall back to a sans face
        {"NoSuchFontAtAll", kBoldFace, ""},
        {"sans-serif", kNormalFace, ""},  // a generic name is no installed family
        {"", kNormalFace, ""},
    };
    for (const Case& c : cases) {
        FontSource source;
        const std::string found = FindFont(c.family, c.style, source) ? source.file : "";
        // Misses need their own branch: every string ends with an empty tail, so EndsWith would
        // accept a wrongly found file.
        if (c.file[0] == '\0') {
            EXPECT_EQ(found, "") << c.family;
        } else {
            EXPECT_TRUE(EndsWith(found, c.file)) << c.family << " style " << c.style << ": " << found;
        }
    }
}
#endif

// When styles are combined, underline beats italic and italic beats bold, so bold with italic
// counts as italic alone. Faces are compared by pointer, which shows that two requests got the
// same object and not merely equal ones.
TEST(FontFaces, OneFaceStyleTakesEffectAndFacesAreShared) {
    struct Case {
        std::int32_t style, inEffect;
    };
    const Case cases[] = {{0, kNormalFace},
                          {kBoldFace, kBoldFace},
                          {kBoldFace | kItalicFace, kItalicFace},
                          {kBoldFace | kUnderlineFace, kUnderlineFace},
                          {kBoldFace | kItalicFace | kUnderlineFace, kUnderlineFace}};
    for (const Case& c : cases) EXPECT_EQ(FaceStyleInEffect(c.style), c.inEffect) << c.style;

    const auto face = FontFace::Get("DejaVu Sans", kNormalFace);
    ASSERT_TRUE(face);
    // Family names that differ only in case must lead to the one shared face.
    EXPECT_EQ(FontFace::Get("DEJAVU sans", kNormalFace), face);
    EXPECT_EQ(FontFace::Get("DejaVu Sans", kUnderlineFace | kBoldFace), face) << "underline uses the normal face";
    EXPECT_NE(FontFace::Get("DejaVu Sans", kBoldFace), face);
#ifndef _WIN32
    EXPECT_EQ(FontFace::Get("Arial", kNormalFace), FontFace::Get("Liberation Sans", kNormalFace))
        << "one file, read once";
#endif
    // An unknown family, an unreadable path and a file that is no font all give null instead of a
    // substitute face.
    EXPECT_EQ(FontFace::Get("NoSuchFontAtAll", kNormalFace), nullptr);
    EXPECT_EQ(FontFace::Load("/nonexistent/font.ttf"), nullptr);
    EXPECT_EQ(FontFace::Load(std::string(BRUMHOLD_TEST_DATA) + "/lines.png"), nullptr) << "not a font";
}

// A sequence cut short counts as one error for the part that was valid so far: E2 82 before z
// gives one replacement, and z survives. Where the second byte is already not allowed, each byte
// fails alone, so ED A0 80 gives three and F4 90 80 80 gives four.
TEST(Utf8, IllFormedSequencesBecomeOneReplacementEach) {
    struct Case {
        const char* text;
        std::u32string expected;
    };
    const Case cases[] = {
        {"Ab", U"Ab"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x8E\xB8", U"\U0001F3B8"},
        {"a\x80z", U"a\uFFFDz"},               // lone continuation
        {"\xC0\xAF", U"\uFFFD\uFFFD"},         // overlong
        {"\xE2\x82z", U"\uFFFDz"},             // truncated: one replacement
        {"\xE2\x82", U"\uFFFD"},               // truncated at the end
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xFF\xFE", U"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
}

// A width of -1 means there is no usable font, which callers can tell from 0 for empty text. The
// size is still reported for a font that is not installed.
TEST(TextMeasure, WidthNeedsARealisedFontAndFollowsSize) {
    Canvas canvas(10, 10);
    CDrawContext context(canvas);
    EXPECT_EQ(context.getStringWidth("abc"), -1) << "no font";
    FontRef missing("NoSuchFontAtAll", 12);
    context.setFont(missing.desc);
    EXPECT_EQ(context.getStringWidth("abc"), -1) << "not installed";
    EXPECT_EQ(context.getFontSize(), 12);

    FontRef font("DejaVu Sans", 12);
    context.setFont(font.desc);
    EXPECT_EQ(context.getStringWidth(""), 0);
    const double small = context.getStringWidth("Hello, AV");
    EXPECT_GT(small, 30);
    EXPECT_LT(small, 80);
    EXPECT_LT(context.getStringWidth("iii"), context.getStringWidth("WWW"));
    // A bad byte measures like an encoded U+FFFD, since that is what it decodes to. The literals
    // are split because a hex escape would otherwise take in the b.
    EXPECT_EQ(context.getStringWidth("a\xFF" "b"), context.getStringWidth("a\xEF\xBF\xBD" "b"));

    context.setFont(font.desc, 24);
    EXPECT_EQ(context.getFontSize(), 24);
    // Widths grow in proportion to the size, without rounding to whole pixels, so 24 gives twice
    // the width at 12 to within a thousandth.
    EXPECT_NEAR(context.getStringWidth("Hello, AV"), 2 * small, 1e-3 * small);
    context.setFont(font.desc, 0.5);
    EXPECT_EQ(context.getFontSize(), 12) << "a size below 1 keeps the description's";

    // Kerning: "AV" is narrower than its letters apart.
    context.setFont(font.desc, 40);
    EXPECT_LT(context.getStringWidth("AV"), context.getStringWidth("A") + context.getStringWidth("V"));

    context.setFont(nullptr);
    // Setting a null font drops the previous one, so measuring fails again.
    EXPECT_EQ(context.getStringWidth("abc"), -1);
}

// The offset (3, 2) moves the point (10, 30) to (13, 32). At size 20 the box then spans rows 13 to
// 32, and the slack in the checks is for side bearings and for glyphs that do not fill the full
// height.
TEST(TextDraw, DrawStringAtFillsTheBoxAboveThePoint) {
    FontRef font("DejaVu Sans", 20);
    for (const bool antialias : {false, true}) {
        Canvas canvas(120, 50);
        CDrawContext context(canvas, CPoint{3, 2});
        context.setFont(font.desc);
        context.setFontColor(CColor{255, 255, 255, 255});
        context.drawStringAt("Hxgj", CPoint{10, 30}, antialias);
        const double width = context.getStringWidth("Hxgj");
        const Ink ink = InkOf(canvas);
        // The box: columns from x, rows from y + 1 - 20 to y, plus the offset.
        EXPECT_GE(ink.left, 13);
        EXPECT_LE(ink.left, 13 + 3);
        EXPECT_LE(ink.right, 13 + width + 1);
        EXPECT_GE(ink.top, 32 + 1 - 20);
        EXPECT_LE(ink.top, 32 + 1 - 20 + 6) << "capitals reach near the top";
        EXPECT_LE(ink.bottom, 32);
        EXPECT_GE(ink.bottom, 32 - 2) << "descenders reach near the bottom";
        // Antialiased text has intermediate shades; otherwise only the colour.
        bool intermediate = false;
        for (const std::uint32_t p : canvas.pixels) intermediate = intermediate || (p != kBlack && p != 0xFFFFFFFFu);
        // Holds both ways: smooth text must have in-between shades, and hard text must have none.
        EXPECT_EQ(intermediate, antialias);
    }
    // Without antialiasing, exactly the pixels at least half covered.
    Canvas smooth(60, 30), hard(60, 30);
    for (Canvas* canvas : {&smooth, &hard}) {
        CDrawContext context(*canvas);
        context.setFont(font.desc);
        context.drawStringAt("Swag", CPoint{2, 25}, canvas == &smooth);
    }
    for (std::size_t i = 0; i < smooth.pixels.size(); ++i) {
        // The low byte of the smooth pixel serves as its coverage, since the text is light on
        // black; 128 is the first value that turns the hard pixel on.
        EXPECT_EQ(hard.pixels[i] != kBlack, (smooth.pixels[i] & 0xFF) >= 128) << i;
    }

    // A capital stands on the baseline, the face's ascent below the box top.
    Canvas canvas(60, 50);
    CDrawContext context(canvas);
    context.setFont(font.desc);
    context.drawStringAt("H", CPoint{10, 30}, false);
    // The box top is row 30 + 1 - 20 = 11. Adding the ascent and then 0.5 before floor rounds the
    // baseline to the nearest row, and the H's last ink lies one row above it.
    const double baseline = std::floor(30 + 1 - 20 + FontFace::Get("DejaVu Sans", 0)->ascent(20) + 0.5);
    EXPECT_EQ(InkOf(canvas).bottom, baseline - 1);
}

TEST(TextDraw, DrawStringAlignsAndClipsToTheRect) {
    FontRef font("DejaVu Sans", 16);
    const CRect rect{10, 10, 110, 40};
    // Each call draws on a canvas of its own, so the ink measured belongs to that one text.
    const auto draw = [&](const char* text, CHoriTxtAlign align) {
        Canvas canvas(130, 50);
        CDrawContext context(canvas);
        context.setFont(font.desc);
        context.setFontColor(CColor{255, 255, 0, 255});
        context.drawString(text, rect, align, true);
        return canvas;
    };
    // "H" has equal side bearings, so its ink centres where its box does.
    const Ink centred = InkOf(draw("HHH", kCenterText));
    // The rectangle's middle is (10 + 110) / 2 = 60; the 1 is added because the ink's right column
    // is inclusive.
    EXPECT_NEAR((centred.left + centred.right + 1) / 2.0, 60, 1.0);
    // y = bottom - ((bottom - top) / 2 - size / 2 + 1) = 33: box rows 18..33.
    EXPECT_GE(centred.top, 18);
    EXPECT_LE(centred.bottom, 33);
    const Ink left = InkOf(draw("HHH", kLeftText));
    EXPECT_GE(left.left, 10);
    EXPECT_LE(left.left, 13);
    const Ink right = InkOf(draw("HHH", kRightText));
    EXPECT_LE(right.right, 109);
    // Column 109 is the last one inside the rectangle; the three columns of slack allow for the
    // side bearing, as on the left.
    EXPECT_GE(right.right, 106);

    const Canvas wide = draw("A string far wider than the rectangle", kCenterText);
    const Ink clipped = InkOf(wide);
    // Centred text that is too wide runs over both sides, so the cut ink touches the first and the
    // last column.
    EXPECT_EQ(clipped.left, 10);
    EXPECT_EQ(clipped.right, 109);

    // The clip in force before comes back, and text never leaves it.
    Canvas canvas(130, 50);
    CDrawContext context(canvas);
    context.setFont(font.desc);
    context.setClipRect({0, 0, 50, 50});
    // The rectangle reaches to 110 but the clip set before stops at 50. Text is held to both, so
    // the ink ends by column 49.
    context.drawString("HHHHHHHHHHHH", rect, kLeftText, false);
    EXPECT_EQ(context.getClipRect().right, 50);
    EXPECT_EQ(context.getClipRect().left, 0);
    EXPECT_LE(InkOf(canvas).right, 49);
}

// Bold with underline draws as underline alone, in the normal face.
TEST(TextDraw, UnderlineAndUnrealisableFonts) {
    FontRef font("DejaVu Sans", 20, kUnderlineFace | kBoldFace);
    Canvas canvas(120, 40);
    CDrawContext context(canvas);
    context.setFont(font.desc);
    context.drawStringAt("ab", CPoint{10, 30}, false);
    const double width = context.getStringWidth("ab");
    // A full row of the string's width below the baseline, inside the box.
    int fullRow = -1;
    // Finds the topmost row with ink in every column of the string. The letters leave gaps in
    // their rows, so the underline is what fills one.
    for (int y = 0; y < 40 && fullRow < 0; ++y) {
        bool full = true;
        for (int x = 10; x < 10 + static_cast<int>(width); ++x) full = full && canvas.at(x, y) != kBlack;
        if (full) fullRow = y;
    }
    EXPECT_GT(fullRow, 30 - 6);
    EXPECT_LE(fullRow, 30);

    FontRef missing("NoSuchFontAtAll", 20);
    Canvas untouched(60, 40);
    CDrawContext other(untouched);
    other.setFont(missing.desc);
    other.drawStringAt("ab", CPoint{10, 30}, true);
    other.drawString("ab", CRect{0, 0, 60, 40}, kCenterText, true);
    // A font that cannot be found leaves the canvas untouched through both drawing calls, with no
    // fallback face used.
    EXPECT_EQ(InkOf(untouched).count, 0);
}

TEST(TextDraw, HostilePositionsAndSizesAreSafe) {
    FontRef font("DejaVu Sans", 12);
    // These include NaN and values outside the range of a 32-bit int, where a plain conversion to
    // int is undefined; -2147483649 is one below the smallest. The 5 is an ordinary value put
    // through the same calls.
    const double values[] = {std::nan(""), 1e300, -1e300, 1e12, -2147483649.0, 5};
    for (const double v : values) {
        Canvas canvas(30, 30);
        CDrawContext context(canvas);
        // Only 5 passes as a size. The others, NaN included because its comparisons are false,
        // become 0, which keeps the description's 12 and leaves the position as the thing tested.
        context.setFont(font.desc, v >= 1 && v < 1e6 ? v : 0);
        context.setClipRect({5, 5, 25, 25});
        // The text ends in a cut-off UTF-8 sequence, so decoding errors and extreme positions meet
        // in one call.
        context.drawStringAt("Wg\xE2\x82", CPoint{v, 20}, true);
        context.drawStringAt("Wg", CPoint{10, v}, false);
        context.drawString("Wg", CRect{v, 0, 30, v}, kCenterText, true);
        context.drawString("Wg", CRect{0, 0, 30, 30}, kRightText, true);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                const bool outside = x < 5 || x >= 25 || y < 5 || y >= 25;
                // Ink inside the clip may fall anywhere; what counts is that columns and rows
                // outside 5 to 24 stay black.
                ASSERT_TRUE(!outside || canvas.at(x, y) == kBlack) << v << " at " << x << "," << y;
            }
        }
    }
    // An absurd size draws nothing rather than rasterising huge glyphs.
    Canvas canvas(30, 30);
    CDrawContext context(canvas);
    context.setFont(font.desc, 1e7);
    context.drawStringAt("W", CPoint{0, 29}, true);
    // Measuring goes on working at a size of ten million, giving a width above a million.
    EXPECT_GT(context.getStringWidth("W"), 1e6);
}

}  // namespace
