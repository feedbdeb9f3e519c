// The rig page: its controls are operated as the amp's (panel.cpp); here
// the page turn, the two peak meters, the tuner's window and the mute's
// lamp, drawn with the panel's primitives over the rig's faceplate.
#include <algorithm>
#include <cmath>
#include <string>

#include "effect/zandrel_effect.h"

namespace {

using namespace rig_layout;

constexpr double kWellRgb[3] = {0.05, 0.04, 0.03};     // the meter's empty well
constexpr double kBarRgb[3] = {0.86, 0.64, 0.26};      // amber, up to the nominal level
constexpr double kHotRgb[3] = {0.98, 0.86, 0.52};      // cream, above it
constexpr double kClipRgb[3] = {0.92, 0.22, 0.10};     // red, within 1 dB of full scale
constexpr double kTextRgb[3] = {0.96, 0.86, 0.62};     // warm cream, as the readout
constexpr double kDimRgb[3] = {0.55, 0.49, 0.38};      // the cents ticks, "--"
constexpr double kSmallRgb[3] = {0.80, 0.72, 0.54};    // the frequency
constexpr double kTrackRgb[3] = {0.20, 0.15, 0.09};
constexpr double kInTuneRgb[3] = {0.55, 0.88, 0.40};   // the needle within kInTuneCents
constexpr double kLampRgb[3] = {1.00, 0.42, 0.12};
constexpr double kLampHotRgb[3] = {1.00, 0.86, 0.62};

constexpr double kNominalDb = -6;  // the DI level the factory presets are voiced for, as a peak
constexpr double kClipDb = -1;
constexpr double kInTuneCents = 3;
constexpr double kNoteFontSize = 34;

// The cents bar in the tuner's window, -50 at the left to +50 at the right,
// the note above it, the frequency below.
constexpr PanelRect kNoteBox = {kTuner.left, kTuner.top + 4, kTuner.right, kTuner.top + 46};
constexpr PanelRect kCentsTrack = {kTuner.left + 12, kTuner.top + 52, kTuner.right - 12, kTuner.top + 64};
constexpr PanelRect kFrequencyBox = {kTuner.left, kTuner.top + 70, kTuner.right, kTuner.top + 88};

struct Brush {
    TZandrelEffect& fx;
    void Colour(const double (&rgb)[3], double alpha = 1) { fx.SetColor(rgb, alpha); }
    void Fill(const double (&rgb)[3], double left, double top, double right, double bottom) {
        Colour(rgb);
        fx.FillRect(left, top, right, bottom);
    }
    // A disc as one rectangle per row of the canvas, so it is as sharp at
    // every scale as the canvas allows.
    void Disc(const double (&rgb)[3], double cx, double cy, double radius) {
        Colour(rgb);
        const double scale = std::max(1.0, fx.DrawScale());
        const int rows = static_cast<int>(std::lround(2 * radius * scale));
        const double top = cy - radius;
        for (int k = 0; k < rows; ++k) {
            const double dy = (k + 0.5) / scale - radius;
            const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
            const double y0 = top + (k + 0.001) / scale, y1 = top + (k + 1.002) / scale;
            fx.FillRect(cx - half, y0, cx + half, y1);
        }
    }
};

// The y of a level in a meter's well.
double LevelY(const PanelRect& well, double db) { return well.top + (well.bottom - well.top) * MeterDepth(db); }

void DrawMeter(Brush& brush, const PanelRect& well, const PeakMeter& meter) {
    brush.Fill(kWellRgb, well.left, well.top, well.right, well.bottom);
    const double level = meter.LevelDb();
    if (level >= PeakMeter::kFloorDb) {
        // The bar in three parts: up to the nominal level, above it, and
        // near full scale.
        const double y = LevelY(well, level);
        const double nominal = LevelY(well, kNominalDb), clip = LevelY(well, kClipDb);
        brush.Fill(kBarRgb, well.left + 1, std::max(y, nominal), well.right - 1, well.bottom);
        if (y < nominal) brush.Fill(kHotRgb, well.left + 1, std::max(y, clip), well.right - 1, nominal);
        if (y < clip) brush.Fill(kClipRgb, well.left + 1, y, well.right - 1, clip);
    }
    const double hold = meter.HoldDb();
    if (hold >= PeakMeter::kFloorDb) {
        const double y = std::max(well.top, LevelY(well, hold) - 1);
        brush.Fill(hold >= kClipDb ? kClipRgb : kTextRgb, well.left, y, well.right, y + 2);
    }
}

}  // namespace

void TZandrelEffect::show_page(int page) {
    if (page == panel.page) return;
    panel.page = page;
    panel.readout_control = -1;  // it was about the other page's control
}

void TZandrelEffect::draw_rig() {
    if (drawing_muted) return;  // an interaction step: the signal is read once, in the pass that draws
    const std::uint32_t now = TicksMs();
    const TZandrelEffect& signal = rig_signal ? *rig_signal : *this;
    input_meter.Update(signal.input_tap, now);
    output_meter.Update(signal.output_tap, now);
    tuner.Update(signal.input_tap, signal.sample_rate);

    Brush brush{*this};
    DrawMeter(brush, kInputMeter, input_meter);
    DrawMeter(brush, kOutputMeter, output_meter);

    // The tuner: the note large, the cents as a needle over a bar with its
    // centre marked, the frequency small; "--" with no steady pitch.
    const TunerReading& reading = tuner.Reading();
    const double cx = std::floor((kCentsTrack.left + kCentsTrack.right) / 2);
    const double half = (kCentsTrack.right - kCentsTrack.left) / 2;
    brush.Fill(kTrackRgb, kCentsTrack.left, kCentsTrack.top + 4, kCentsTrack.right, kCentsTrack.bottom - 4);
    for (double cents : {-50.0, -25.0, -10.0, 10.0, 25.0, 50.0}) {
        const double x = std::floor(cx + cents / 50 * half);
        brush.Fill(kDimRgb, x, kCentsTrack.top + 3, x + 1, kCentsTrack.bottom - 3);
    }
    brush.Fill(kTextRgb, cx - 1, kCentsTrack.top, cx + 1, kCentsTrack.bottom);  // the centre
    const bool valid = reading.valid && std::isfinite(reading.frequency) && std::isfinite(reading.cents);
    std::string note = "--", octave, frequency;
    if (valid) {
        const double cents = std::clamp(reading.cents, -50.0, 50.0);
        const double x = cx + cents / 50 * half;
        const bool in_tune = std::fabs(cents) <= kInTuneCents;
        brush.Fill(in_tune ? kInTuneRgb : kHotRgb, x - 1.5, kCentsTrack.top - 2, x + 1.5, kCentsTrack.bottom + 2);
        note = reading.name ? reading.name : "";
        octave = std::to_string(reading.octave);
        // In tenths of a hertz with a point, whatever the host's locale.
        const long tenths = std::lround(std::clamp(reading.frequency, 0.0, 1e6) * 10);
        frequency = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " Hz";
    }
    const std::string face = StringSlot(kFirstLiteralSlot + kFontFaceLiteral);
    SetFontSlot(kPanelFontSlot, face, kNoteFontSize, 1);
    const double note_width = std::max(0.0, TextWidth(note.c_str()));
    brush.Colour(valid ? kTextRgb : kDimRgb);
    const double note_left = std::floor((kNoteBox.left + kNoteBox.right - note_width) / 2);
    DrawTextInRect(note.c_str(), note_left, kNoteBox.top, kNoteBox.right, kNoteBox.bottom, 0);
    SetFontSlot(kPanelFontSlot, face, kPanelFontSize, 0);
    if (valid) {  // the octave beside the note, low
        DrawTextInRect(octave.c_str(), note_left + note_width + 1, kNoteBox.top + 18, kNoteBox.right,
                       kNoteBox.bottom, 0);
        brush.Colour(kSmallRgb);
        DrawTextInRect(frequency.c_str(), kFrequencyBox.left, kFrequencyBox.top, kFrequencyBox.right,
                       kFrequencyBox.bottom, 1);
    }

    if (!IsEqual(slider_values[kTunerMuteSlider], 0.0)) {  // the mute's lamp, lit
        brush.Disc(kLampRgb, kMuteLampX, kMuteLampY, kMuteLampRadius);
        brush.Disc(kLampHotRgb, kMuteLampX - 1, kMuteLampY - 1, 1.5);
    }
}
