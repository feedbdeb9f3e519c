// Painting the 736 x 312 editor panel into its canvas (also at scale 2, a
// 1472 x 624 canvas, and 1.5): the opaque background,
// eight knobs from a 64 x 2048 strip of translucent frames, a 40 x 40 lever
// and a line of 12 px text, as a full repaint draws them. The parts are
// measured alone too, to show where the time goes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/bitmap_resample.h"
#include "platform/gui/draw_context.h"
#include "platform/gui/font_desc.h"

namespace {

constexpr int kWidth = 736;
constexpr int kHeight = 312;

CBitmap* Background() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            pixels[static_cast<std::size_t>(y) * kWidth + x] =
                0xFF000000u | static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40);
        }
    }
    return new CBitmap(kWidth, kHeight, std::move(pixels));
}

// 32 frames of a round knob: opaque inside, an antialiased rim, clear corners.
CBitmap* KnobStrip() {
    std::vector<std::uint32_t> pixels(64u * 2048u);
    for (int y = 0; y < 2048; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double dx = x - 31.5, dy = (y % 64) - 31.5;
            const double edge = 30 - std::sqrt(dx * dx + dy * dy);
            const double coverage = edge >= 1 ? 1 : edge <= 0 ? 0 : edge;
            const auto alpha = static_cast<std::uint32_t>(coverage * 255 + 0.5);
            const auto shade = static_cast<std::uint32_t>(y / 64 * 8);
            pixels[static_cast<std::size_t>(y) * 64 + x] = alpha << 24 | shade << 16 | 0x8080u;
        }
    }
    return new CBitmap(64, 2048, std::move(pixels));
}

CBitmap* Lever() { return new CBitmap(40, 80, std::vector<std::uint32_t>(40u * 80u, 0xC0E0E0E0u)); }

// At a scale above 1 the canvas is that many times larger on a side and the
// art is made for its density, as the editor prepares it.
struct Panel {
    explicit Panel(double scale_ = 1)
        : scale(scale_),
          canvas(static_cast<int>(kWidth * scale_), static_cast<int>(kHeight * scale_)),
          background(ForScale(Background(), scale_)),
          knobs(ForScale(KnobStrip(), scale_)),
          lever(ForScale(Lever(), scale_)),
          font(new CFontDesc("DejaVu Sans", 12)) {}
    ~Panel() {
        background->forget();
        knobs->forget();
        lever->forget();
        font->forget();
    }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    void drawBackground(CDrawContext& context) const {
        context.drawBitmap(*background, CRect{0, 0, kWidth, kHeight}, CPoint{});
    }
    void drawKnobs(CDrawContext& context, int count) const {
        for (int i = 0; i < count; ++i) {
            const double x = 24 + 86 * i, y = 120;
            context.drawBitmap(*knobs, CRect{x, y, x + 64, y + 64}, CPoint{0, 64.0 * ((i * 5) % 32)});
        }
    }
    void drawLever(CDrawContext& context) const { context.drawBitmap(*lever, CRect{680, 40, 720, 80}, CPoint{0, 40}); }
    void drawText(CDrawContext& context) const {
        context.setFont(font);
        context.setFontColor(CColor{240, 230, 200, 255});
        context.drawString("Drive 7.3 dB", CRect{24, 200, 152, 216}, kCenterText, true);
    }

    static CBitmap* ForScale(CBitmap* plain, double scale) {
        if (scale == 1) return plain;
        CBitmap* dense = ResampleBitmap(*plain, scale);
        plain->forget();
        return dense;
    }

    double scale;
    Canvas canvas;
    CBitmap* background;
    CBitmap* knobs;
    CBitmap* lever;
    CFontDesc* font;
};

// state.range(0): the scale in percent.
void FullPanelPaint(benchmark::State& state) {
    Panel panel(static_cast<double>(state.range(0)) / 100);
    for (auto _ : state) {
        CDrawContext context(panel.canvas, {}, panel.scale);
        panel.drawBackground(context);
        panel.drawKnobs(context, 8);
        panel.drawLever(context);
        panel.drawText(context);
        benchmark::DoNotOptimize(panel.canvas.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FullPanelPaint)->Arg(100)->Arg(200)->Arg(150);

// The blits alone: the background and ten 64 x 64 knobs.
void BackgroundAndTenKnobs(benchmark::State& state) {
    Panel panel;
    for (auto _ : state) {
        CDrawContext context(panel.canvas, {}, panel.scale);
        panel.drawBackground(context);
        panel.drawKnobs(context, 10);
        benchmark::DoNotOptimize(panel.canvas.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BackgroundAndTenKnobs);

void TextLine(benchmark::State& state) {
    Panel panel;
    for (auto _ : state) {
        CDrawContext context(panel.canvas, {}, panel.scale);
        panel.drawText(context);
        benchmark::DoNotOptimize(panel.canvas.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TextLine);

}  // namespace
