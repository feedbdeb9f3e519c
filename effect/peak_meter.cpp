/*
 * Turns the frames read from a signal tap into a bar level and a hold line in dBFS. Update does
 * the reading and timing; HoldDb works from the state it left, so the line moves only between
 * updates.
 */
#include "effect/peak_meter.h"

#include <algorithm>
#include <cmath>

namespace {

// The scale's points: dBFS and the depth down the well.
constexpr double kScale[][2] = {{0, 0.0}, {-6, 0.25}, {-12, 0.5}, {-24, 0.75}, {-60, 1.0}};

}  // namespace

double MeterDepth(double db) {
    if (!(db < 0)) return db >= 0 ? 0.0 : 1.0;  // NaN: the bottom
    for (std::size_t i = 0; i + 1 < std::size(kScale); ++i) {
        const double d0 = kScale[i][0], f0 = kScale[i][1], d1 = kScale[i + 1][0], f1 = kScale[i + 1][1];
        // At -9 dB the second piece gives 0.25 + 0.25 * 3 / 6 = 0.375.
        if (db >= d1) return f0 + (f1 - f0) * (d0 - db) / (d0 - d1);
    }
    return 1.0;
}

PeakMeter::PeakMeter() : left_(SignalTap::kMaxRead), right_(SignalTap::kMaxRead) {}

void PeakMeter::Update(const SignalTap& tap, std::uint32_t now_ms) {
    const std::size_t count = tap.Read(read_, left_.data(), right_.data(), left_.size());
    float peak = 0;
    // With peak first, a NaN sample compares false and is passed over.
    for (std::size_t i = 0; i < count; ++i) peak = std::max({peak, std::fabs(left_[i]), std::fabs(right_[i])});
    const double peak_db = peak > 0 && std::isfinite(peak) ? 20 * std::log10(static_cast<double>(peak)) : kFloorDb - 1;

    // Unsigned subtraction stays right when the clock wraps.
    const double elapsed = started_ ? static_cast<double>(now_ms - last_ms_) / 1000 : 0;
    started_ = true;
    last_ms_ = now_ms;
    level_db_ = std::max(peak_db, std::max(level_db_ - kFallDbPerSecond * elapsed, kFloorDb - 1));
    // HoldDb reads last_ms_ and level_db_, so both are set first.
    if (peak_db >= HoldDb()) {  // a new highest peak: the hold line starts over there
        hold_peak_db_ = peak_db;
        hold_since_ms_ = now_ms;
    }
}

double PeakMeter::HoldDb() const {
    const std::uint32_t held = last_ms_ - hold_since_ms_;
    if (held <= kHoldMs) return hold_peak_db_;
    // 2000 ms after a -6 dB peak: 500 ms of fall, so -16.
    const double fallen = hold_peak_db_ - kFallDbPerSecond * static_cast<double>(held - kHoldMs) / 1000;
    return std::max(fallen, level_db_);
}
