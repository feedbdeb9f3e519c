// The rig page's peak meters: the reading made on the editor's thread from
// a signal tap, and the scale it is drawn on. The audio path only copies
// the signal into the tap.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/signal_tap.h"

// The meters' scale: how far down the well (0 at the top, 1 at the bottom)
// a level in dBFS shows, in straight pieces through 0, -6, -12, -24 and
// -60 dBFS at quarter steps; 1 below -60, 0 above 0.
double MeterDepth(double db);

class PeakMeter {
public:
    // The scale's bottom: a level below it shows no bar.
    static constexpr double kFloorDb = -60;
    // After a peak the bar falls back at this rate; the hold line stays at
    // the highest peak for kHoldMs, then falls at the same rate.
    static constexpr double kFallDbPerSecond = 20;
    static constexpr std::uint32_t kHoldMs = 1500;

    PeakMeter();

    // [editor thread] Takes the frames written to the tap since the last
    // update (both channels; at most SignalTap::kMaxRead, the newest) and
    // the time passed on the editor's clock.
    void Update(const SignalTap& tap, std::uint32_t now_ms);

    // The bar and the hold line in dBFS; below kFloorDb for silence.
    double LevelDb() const { return level_db_; }
    double HoldDb() const;

private:
    std::uint64_t read_ = 0;
    bool started_ = false;
    std::uint32_t last_ms_ = 0;
    double level_db_ = kFloorDb - 1;
    double hold_peak_db_ = kFloorDb - 1;
    std::uint32_t hold_since_ms_ = 0;
    std::vector<float> left_, right_;  // sized once, to a read's most
};
