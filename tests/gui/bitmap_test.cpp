// Bitmaps: decoding PNG bytes and files, and copying them onto the canvas
// with clipping against the canvas, the clip and the bitmap itself, and with
// alpha blending.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "canvas_testing.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/draw_context.h"

namespace {

using gui_testing::EncodePng;
using gui_testing::InkOf;

// NaN and infinity defeat plain range checks, as every ordered comparison with NaN is false, so
// both are fed in as coordinates below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// An opaque colour whose red byte is 0x10. Numbered pixels have red 0x80, so a copied pixel can't
// be mistaken for an untouched one.
constexpr std::uint32_t kBackground = 0xFF102030u;

// Lets unique_ptr own a CBitmap by calling forget() on it instead of delete. A failed decode gives
// null, which the check lets through.
struct Forget {
    void operator()(CBitmap* bitmap) const {
        if (bitmap) bitmap->forget();
    }
};
using BitmapPtr = std::unique_ptr<CBitmap, Forget>;

// Every pixel different, so a misplaced copy shows.
BitmapPtr Numbered(int width, int height, std::uint8_t alpha = 255) {
    // Pixels go in row by row, so (x, y) is at index y * width + x, the layout the tests index by.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Green holds x and blue holds y: pixel (5, 2) is 0xFF800502 at full alpha. This stays
            // unique only while width and height are at most 256; a larger x would spill into the
            // red byte.
            pixels.push_back((std::uint32_t{alpha} << 24) | 0x800000u | static_cast<std::uint32_t>(x << 8 | y));
        }
    }
    return BitmapPtr(new CBitmap(width, height, std::move(pixels)));
}

// Decoding must give back the exact 0xAARRGGBB values, so the pixels mix opaque, half transparent
// and fully transparent ones. If colours came back multiplied by their alpha, 0x80FF0000 would
// turn into 0x80800000 and fail.
TEST(BitmapDecode, PngBytesAndFileRoundTrip) {
    const std::vector<std::uint32_t> pixels = {0xFF112233u, 0x80FF0000u, 0x00000000u,
                                               0xFFFFFFFFu, 0x4000FF00u, 0xC00000FFu};
    const std::vector<unsigned char> png = EncodePng(3, 2, pixels);
    const BitmapPtr bitmap(CBitmap::Decode(png.data(), png.size()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getWidth(), 3);
    EXPECT_EQ(bitmap->getHeight(), 2);
    EXPECT_EQ(std::vector<std::uint32_t>(bitmap->pixels(), bitmap->pixels() + 6), pixels);

    const std::string path = ::testing::TempDir() + "brumhold_bitmap_test.png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, png.size(), file);
    // Closing flushes the buffered bytes; decoding before this could see a short file.
    std::fclose(file);
    const BitmapPtr fromFile(CBitmap::DecodeFile(path.c_str()));
    // The file is removed before the assertions, because a failing ASSERT leaves the test at once
    // and would leave the file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(std::vector<std::uint32_t>(fromFile->pixels(), fromFile->pixels() + 6), pixels);
}

// Input that cannot be decoded must give a null pointer rather than an exception or a partly
// filled bitmap.
TEST(BitmapDecode, RejectsWhatIsNotADrawableImage) {
    const std::vector<unsigned char> png = EncodePng(4, 4, std::vector<std::uint32_t>(16, 0xFF00FF00u));
    const std::vector<unsigned char> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // The first half still starts with a valid PNG signature, so unlike the garbage it looks like
    // an image at first and fails further on.
    const std::vector<unsigned char> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    // The header's width (bytes 16-19, big endian) raised to 20000.
    std::vector<unsigned char> huge(png);
    huge[16] = 0;
    huge[17] = 0;
    // 0x4E20 is 78 * 256 + 32 = 20000. The other bytes remain those of the 4 x 4 image.
    huge[18] = 0x4E;
    huge[19] = 0x20;
    const std::vector<const std::vector<unsigned char>*> rejected = {&garbage, &truncated, &huge};
    for (const auto* bytes : rejected) EXPECT_EQ(CBitmap::Decode(bytes->data(), bytes->size()), nullptr);
    // The null pointer comes with a nonzero size and the valid pointer with size zero, so each bad
    // argument has to be noticed by itself.
    EXPECT_EQ(CBitmap::Decode(nullptr, 10), nullptr);
    EXPECT_EQ(CBitmap::Decode(png.data(), 0), nullptr);
    EXPECT_EQ(CBitmap::DecodeFile("/nonexistent/brumhold.png"), nullptr);
    EXPECT_EQ(CBitmap::DecodeFile(nullptr), nullptr);
    // On Linux a directory can be opened for reading and only the read fails, so checking the open
    // alone is not enough here.
    EXPECT_EQ(CBitmap::DecodeFile("/"), nullptr) << "a directory";
}

TEST(BitmapDraw, CopiesTheAreaAtTheSourceOffsetUnscaled) {
    const BitmapPtr bitmap = Numbered(10, 8);
    Canvas canvas(20, 20, kBackground);
    CDrawContext context(canvas, CPoint{1, 2});
    // The context's offset (1, 2) moves the corner to (4.9, 6.2), which floors to (4, 6). The size
    // is floored as a difference: 7.9 - 3.9 gives 4 and 7.5 - 4.2 = 3.3 gives 3. The source offset
    // 5.6 floors to 5.
    context.drawBitmap(*bitmap, CRect{3.9, 4.2, 7.9, 7.5}, CPoint{5.6, 2});  // 4 x 3 pixels at (4, 6)
    const gui_testing::Ink ink = InkOf(canvas, kBackground);
    EXPECT_EQ(ink.left, 4);
    EXPECT_EQ(ink.top, 6);
    EXPECT_EQ(ink.right, 7);
    EXPECT_EQ(ink.bottom, 8);
    EXPECT_EQ(ink.count, 12);
    // The first copied pixel is the source offset itself, (5, 2). The last is three columns and
    // two rows further on, (8, 4), which shows that nothing was scaled.
    EXPECT_EQ(canvas.at(4, 6), bitmap->pixels()[2 * 10 + 5]);
    EXPECT_EQ(canvas.at(7, 8), bitmap->pixels()[4 * 10 + 8]);
}

// Hostile destinations, source offsets and clips: the copy matches a
// pixel-by-pixel model where one exists, and never strays outside the clip.
TEST(BitmapDraw, HostileRectanglesAreCutToBitmapCanvasAndClip) {
    struct Case {
        CRect destination;
        CPoint source;
        CRect clip;
    };
    const CRect all{0, 0, 16, 16};
    // The rows go from ordinary overlaps to values beyond 32-bit integers, then to infinities and
    // NaN. In the third, canvas (2, 2) shows bitmap (8, 5), so only columns 2 to 3 and rows 2 to 4
    // change before the 10 x 8 bitmap ends.
    const Case cases[] = {
        {{-5, -5, 20, 20}, {0, 0}, all},         // larger than the canvas
        {{-5, -5, 20, 20}, {-3, -2}, all},       // source offset before the bitmap
        {{2, 2, 30, 30}, {8, 5}, all},           // source running off the bitmap
        {{2, 2, 12, 12}, {10, 0}, all},          // offset at the bitmap's edge
        {{2, 2, 12, 12}, {1e6, 0}, all},         // far past it
        {{2, 2, 12, 12}, {-1e6, -1e6}, all},
        {{12, 12, 2, 2}, {1, 1}, all},           // reversed corners
        {{3, 3, 13, 13}, {0, 0}, {5, 6, 9, 8}},  // clipped
        {{3, 3, 13, 13}, {0, 0}, {20, 20, -4, -4}},
        {{-1e18, -1e18, 1e18, 1e18}, {0, 0}, all},
        {{2147483000, 2, 2147483700, 9}, {0, 0}, all},
        {{-2147483700, 2, 2147483000, 9}, {-2147483700, 0}, all},
        {{kNaN, 2, 9, 9}, {0, 0}, all},
        {{2, 2, 9, 9}, {kNaN, 0}, all},
        {{2, 2, kInf, 9}, {0, 0}, all},
        {{-kInf, 2, kInf, 9}, {0, -kInf}, all},
        {{2, 2, 9, 9}, {0, 0}, {kNaN, 0, 10, 10}},
    };
    const BitmapPtr bitmap = Numbered(10, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "destination " << c.destination.left << "," << c.destination.top << ","
                                          << c.destination.right << "," << c.destination.bottom << " source "
                                          << c.source.x << "," << c.source.y);
        Canvas canvas(16, 16, kBackground);
        CDrawContext context(canvas);
        context.setClipRect(c.clip);
        // The clip is read back from the context, so the pixels are judged by the clip it really
        // keeps, after reversed or NaN corners have been dealt with.
        const CRect clip = context.getClipRect();
        context.drawBitmap(*bitmap, c.destination, c.source);

        // The model: canvas pixel (x, y) shows bitmap pixel (x - left + sx,
        // y - top + sy) when that lies in the bitmap, the destination and the
        // clip; for every case whose coordinates are whole in int64.
        const CRect d = c.destination.normalized();
        // False for NaN and infinity as well as for 1e18, which keeps such values away from the
        // integer casts below, where converting them could be undefined. For those cases only
        // pixels outside the clip are compared.
        const auto modelled = [](double v) { return std::fabs(v) < 1e12; };
        const bool model = modelled(d.left) && modelled(d.right) && modelled(d.top) && modelled(d.bottom) &&
                           modelled(c.source.x) && modelled(c.source.y);
        const auto whole = [](double v) { return static_cast<std::int64_t>(std::floor(v)); };
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool inClip = clip.contains({static_cast<double>(x), static_cast<double>(y)});
                if (!inClip) {
                    ASSERT_EQ(canvas.at(x, y), kBackground) << x << "," << y;
                    continue;
                }
                if (!model) continue;
                const std::int64_t left = whole(d.left), top = whole(d.top);
                const std::int64_t width = whole(d.right - d.left), height = whole(d.bottom - d.top);
                // These sums need 64 bits. With left and source x both -2147483700, canvas column
                // x shows bitmap column x, yet the destination is 4294966700 wide, more than a
                // 32-bit integer holds.
                const std::int64_t sx = whole(c.source.x) + x - left, sy = whole(c.source.y) + y - top;
                const bool copied = x >= left && x < left + width && y >= top && y < top + height && sx >= 0 &&
                                    sx < 10 && sy >= 0 && sy < 8;
                // The bitmap is indexed only when copied is true, which has already put sx and sy
                // inside the 10 x 8 pixels.
                ASSERT_EQ(canvas.at(x, y), copied ? bitmap->pixels()[sy * 10 + sx] : kBackground) << x << "," << y;
            }
        }
    }
}

TEST(BitmapDraw, BlendsByPixelAlphaTimesTheAlphaArgument) {
    struct Case {
        std::uint8_t pixelAlpha;
        std::uint8_t alpha;
        std::uint32_t expected;  // red over blue
    };
    // The two alphas multiply, so swapping 128 and 255 gives the same colour. At 128 red keeps 128
    // (0x80) and blue 255 - 128 = 127 (0x7F); at 64 they are 0x40 and 0xBF. The canvas is opaque,
    // so its alpha stays 0xFF throughout.
    const Case cases[] = {
        {255, 255, 0xFFFF0000u},
        {128, 255, 0xFF80007Fu},
        {255, 128, 0xFF80007Fu},
        {128, 128, 0xFF4000BFu},  // 128 * 128 / 255 = 64
        {0, 255, 0xFF0000FFu},
        {255, 0, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.pixelAlpha} << " x " << int{c.alpha});
        const std::uint32_t pixel = (std::uint32_t{c.pixelAlpha} << 24) | 0xFF0000u;
        const BitmapPtr red(new CBitmap(2, 2, std::vector<std::uint32_t>(4, pixel)));
        Canvas canvas(2, 2, 0xFF0000FFu);
        CDrawContext context(canvas);
        context.drawBitmap(*red, CRect{0, 0, 2, 2}, CPoint{}, c.alpha);
        EXPECT_EQ(canvas.at(1, 1), c.expected);
    }
    // Onto a transparent canvas the alpha adds up: a + d * (1 - a).
    const BitmapPtr half(new CBitmap(1, 1, {0x80FFFFFFu}));
    Canvas clear(1, 1, 0x00000000u);
    CDrawContext context(clear);
    context.drawBitmap(*half, CRect{0, 0, 1, 1}, CPoint{});
    EXPECT_EQ(clear.at(0, 0) >> 24, 0x80u);
    context.drawBitmap(*half, CRect{0, 0, 1, 1}, CPoint{});
    // The second layer adds to what the first left: 128 + 128 * 127 / 255 = 191.75, which rounds
    // to 192, or 0xC0.
    EXPECT_EQ(clear.at(0, 0) >> 24, 0xC0u);
}

// The constructor has to cope with a pixel vector that doesn't fit the size. One pixel for a 4 x 4
// bitmap leaves fifteen to fill in, and a negative width is reported as 0, so drawing that bitmap
// changes nothing.
TEST(BitmapDraw, MismatchedPixelCountsAreMadeSafe) {
    const BitmapPtr shortOfPixels(new CBitmap(4, 4, {0xFFFFFFFFu}));
    const BitmapPtr negative(new CBitmap(-3, 2, {}));
    EXPECT_EQ(negative->getWidth(), 0);
    Canvas canvas(8, 8, kBackground);
    CDrawContext context(canvas);
    context.drawBitmap(*shortOfPixels, CRect{0, 0, 8, 8}, CPoint{});
    context.drawBitmap(*negative, CRect{0, 0, 8, 8}, CPoint{});
    EXPECT_EQ(canvas.at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.at(1, 0), kBackground) << "missing pixels are transparent";
}

}  // namespace
