// Settled silence, as the plug-in formats that can stop the preamp's work
// count it: silence in has given quiet out (below what 24 bits resolve:
// nothing a host or a converter would hear) for a tenth of a second, longer
// than the slowest filter's half period. The filters' memories are then as
// good as empty and are left as they are, so the signal goes on from them
// without a click when sound or a change comes.
#pragma once

#include <algorithm>
#include <cstddef>

template <class Sample>
bool QuietSamples(const Sample* samples, std::size_t frames) noexcept {
    constexpr Sample kQuiet = Sample(1) / Sample(1 << 24);
    return std::all_of(samples, samples + frames, [](Sample s) { return s <= kQuiet && s >= -kQuiet; });
}

template <class Sample>
bool ZeroSamples(const Sample* samples, std::size_t frames) noexcept {
    return std::all_of(samples, samples + frames, [](Sample s) { return s == Sample(0); });
}

// [audio thread] The count of frames of silence in and quiet out in a row.
class SettledSilence {
public:
    // Counts a block: the count goes on when it was silent in and quiet
    // out, and starts over otherwise.
    void count(bool silentInQuietOut, double frames) noexcept { frames_ = silentInQuietOut ? frames_ + frames : 0.0; }
    void restart() noexcept { frames_ = 0.0; }
    // Whether the work may stop at this rate.
    bool settled(double sampleRate) const noexcept { return frames_ >= sampleRate / 10.0; }

private:
    double frames_ = 0.0;
};
