// A block processed in runs between timed parameter points: each point
// takes effect at its frame, as a parameter set before the frames after it
// (the VST way, through the runtime's parameter path with its no-click
// behaviour). Without points the block is one run, so a render equals the
// VST module's at the same block sizes.
#pragma once

#include <algorithm>
#include <cstdint>

// [audio thread] Runs frames frames of a block. points gives the format's
// points in the order it applies them:
//   bool Next(std::int32_t position, std::int32_t& frame): whether a point
//     is left, and then its frame; one at or before position is due now,
//     one at or beyond the block's end takes effect after the last run.
//   void Apply(): sets the point Next gave and moves past it.
// run(from, count) processes the frames [from, from + count). Allocates
// nothing, takes no lock.
template <class Points, class Run>
void RunBetweenPoints(std::int32_t frames, Points& points, Run&& run) noexcept {
    std::int32_t position = 0;
    std::int32_t frame = 0;
    while (points.Next(position, frame)) {
        if (const std::int32_t until = std::min(frame, frames); until > position) {
            run(position, until - position);
            position = until;
        }
        points.Apply();
    }
    if (position < frames) run(position, frames - position);
}
