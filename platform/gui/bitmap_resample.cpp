/*
 * Resamples a bitmap in two passes, each driven by a table of weighted reads. ResampleBitmap
 * checks the factor and the rounded size, then has Taps build one table for the columns and one
 * for the rows. The first pass narrows or widens each source row into premultiplied floats, and
 * the second mixes those rows vertically and packs the result. Values stay in floating point
 * between Unpack and Pack, so rounding to bytes happens once, at the end.
 */
#include "platform/gui/bitmap_resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double kMaxSide = 16384;

// One output pixel's reads along an axis: source pixels first..first+count-1
// with their weights (summing to 1).
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

// Along one axis of `from` pixels resampled to `to`: shrinking gives each
// output pixel the exact share of every source pixel it covers; enlarging
// interpolates between the two source pixels around its centre.
std::vector<Tap> Taps(int from, int to) {
    std::vector<Tap> taps(static_cast<std::size_t>(to));
    const double ratio = static_cast<double>(from) / to;  // source pixels per output pixel
    for (int i = 0; i < to; ++i) {
        Tap& tap = taps[static_cast<std::size_t>(i)];
        if (ratio >= 1) {
            // Shrinking 3 pixels to 2 has ratio 1.5: output 0 covers 0 to 1.5 and weighs pixels 0
            // and 1 by 2/3 and 1/3, output 1 covers 1.5 to 3 and weighs pixels 1 and 2 by 1/3 and
            // 2/3.
            const double start = i * ratio, end = (i + 1) * ratio;
            tap.first = static_cast<int>(std::floor(start));
            // The cap at from - 1 keeps the last tap inside the source if floating-point error
            // pushes end just past from.
            const int last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
            for (int s = tap.first; s <= last; ++s) {
                const double overlap = std::min(end, s + 1.0) - std::max(start, static_cast<double>(s));
                tap.weights.push_back(static_cast<float>(overlap / ratio));
            }
        } else {
            // Pixel centres lie at half positions, hence the two 0.5 shifts. Enlarging 2 to 4,
            // output 1 has centre 0.25 and mixes pixels 0 and 1 by 0.75 and 0.25.
            const double centre = (i + 0.5) * ratio - 0.5;
            const double base = std::floor(centre);
            const double t = centre - base;
            const int a = std::clamp(static_cast<int>(base), 0, from - 1);
            const int b = std::clamp(static_cast<int>(base) + 1, 0, from - 1);
            tap.first = a;
            // Beyond the outermost source centres both neighbours clamp to the same edge pixel;
            // one full weight then keeps the reads within the row.
            if (a == b) {
                tap.weights = {1.0f};
            } else {
                tap.weights = {static_cast<float>(1 - t), static_cast<float>(t)};
            }
        }
    }
    return taps;
}

using Premultiplied = std::array<float, 4>;  // alpha, red, green, blue; colours times alpha

// Alpha becomes 0 to 1 while colours stay on the 0 to 255 scale, so a fully clear pixel adds no
// colour to its neighbours.
Premultiplied Unpack(std::uint32_t p) {
    const float a = static_cast<float>(p >> 24) / 255.0f;
    return {a, static_cast<float>(p >> 16 & 0xFF) * a, static_cast<float>(p >> 8 & 0xFF) * a,
            static_cast<float>(p & 0xFF) * a};
}

std::uint32_t Pack(const Premultiplied& v) {
    const float a = std::clamp(v[0], 0.0f, 1.0f);
    const auto alpha = static_cast<std::uint32_t>(std::lround(a * 255.0f));
    // Returning here also keeps the division by a below away from zero.
    if (alpha == 0) return 0;
    auto channel = [a](float c) { return static_cast<std::uint32_t>(std::lround(std::clamp(c / a, 0.0f, 255.0f))); };
    return alpha << 24 | channel(v[1]) << 16 | channel(v[2]) << 8 | channel(v[3]);
}

}  // namespace

CBitmap* ResampleBitmap(const CBitmap& source, double factor) {
    if (!std::isfinite(factor) || !(factor > 0)) return nullptr;
    const int fromWidth = source.getWidth(), fromHeight = source.getHeight();
    if (fromWidth <= 0 || fromHeight <= 0) return nullptr;
    const double w = std::max(1.0, std::round(fromWidth * factor));
    const double h = std::max(1.0, std::round(fromHeight * factor));
    // Compared as doubles, since a huge size could not be cast to int.
    if (w > kMaxSide || h > kMaxSide) return nullptr;
    const int width = static_cast<int>(w), height = static_cast<int>(h);

    // Rows first, into premultiplied floats, then columns.
    const std::vector<Tap> across = Taps(fromWidth, width);
    // The taps follow the rounded size rather than factor: 5 pixels at 0.5 become 3, read at a
    // ratio of 5/3.
    const std::vector<Tap> down = Taps(fromHeight, height);
    std::vector<Premultiplied> rows(static_cast<std::size_t>(width) * fromHeight);
    const std::uint32_t* pixels = source.pixels();
    for (int y = 0; y < fromHeight; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * fromWidth;
        for (int x = 0; x < width; ++x) {
            const Tap& tap = across[static_cast<std::size_t>(x)];
            Premultiplied sum{};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const Premultiplied p = Unpack(row[static_cast<std::size_t>(tap.first) + k]);
                for (int c = 0; c < 4; ++c) sum[c] += p[c] * tap.weights[k];
            }
            rows[static_cast<std::size_t>(y) * width + x] = sum;
        }
    }
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const Tap& tap = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            Premultiplied sum{};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const Premultiplied& p = rows[(static_cast<std::size_t>(tap.first) + k) * width + x];
                for (int c = 0; c < 4; ++c) sum[c] += p[c] * tap.weights[k];
            }
            out[static_cast<std::size_t>(y) * width + x] = Pack(sum);
        }
    }
    auto* result = new CBitmap(width, height, std::move(out));
    // Density grows with the pixel count, so the image keeps its size in drawing units.
    result->setDensity(source.getDensity() * factor);
    return result;
}
