// The output level as the audio thread applies it, frame by frame. A level
// the listener has not heard yet is taken at once; a change while audio runs
// glides linearly from the level being applied to the new one over a fixed
// time, so a level change never steps (a step is a click).
#pragma once

#include <cmath>

class OutputLevel {
public:
    // Length of a glide: 10 ms, whatever the block size, so a ramp of
    // changes (automation, a knob turned by hand) joins into one line.
    static constexpr double kGlideSeconds = 0.01;

    // Frames a glide (of kGlideSeconds unless told) takes at a sample rate;
    // at least one, and bounded for nonsense rates.
    static int GlideFrames(double sample_rate, double seconds = kGlideSeconds) noexcept {
        double frames = std::round(sample_rate * seconds);
        if (!(frames >= 1)) return 1;
        return frames > 1 << 16 ? 1 << 16 : static_cast<int>(frames);
    }

    // The level from the next frame on, without a glide.
    void Snap(double gain) noexcept {
        from_ = to_ = current_ = gain;
        done_ = total_ = 0;
    }

    // Glides from the level applied last to gain over frames (at least one).
    // A non-finite level on either side is taken at once: there is no line
    // between them.
    void GlideTo(double gain, int frames) noexcept {
        if (gain == to_ && (Gliding() || current_ == gain)) return;
        if (!std::isfinite(gain) || !std::isfinite(current_) || frames < 1) return Snap(gain);
        from_ = current_;
        to_ = gain;
        done_ = 0;
        total_ = frames;
    }

    bool Gliding() const noexcept { return done_ < total_; }
    // Frames of the glide still to come; 0 when the level stands.
    int FramesLeft() const noexcept { return total_ - done_; }
    // The level of the last frame (the standing level when not gliding).
    double Current() const noexcept { return current_; }

    // [audio thread] The level of the next frame. The glide's frame k of n
    // applies from + (to - from) (k / n), and its last frame exactly to.
    double Next() noexcept {
        if (done_ < total_) {
            ++done_;
            current_ = done_ == total_ ? to_
                                       : from_ + (to_ - from_) * (static_cast<double>(done_) / static_cast<double>(total_));
        }
        return current_;
    }

    // [audio thread] Frames of both channels in place, each multiplied by
    // its frame's level; nothing at all while the level stands at exactly
    // 1. A frame at level 0 is exact silence, +0 whatever the sample's sign.
    void ApplyTo(double* left, double* right, int frames) noexcept {
        if (!Gliding()) {
            if (current_ == 1.0) return;
            const double gain = current_;
            for (int i = 0; i < frames; ++i) {
                left[i] = gain == 0 ? 0.0 : left[i] * gain;
                right[i] = gain == 0 ? 0.0 : right[i] * gain;
            }
            return;
        }
        for (int i = 0; i < frames; ++i) {
            const double gain = Next();
            left[i] = gain == 0 ? 0.0 : left[i] * gain;
            right[i] = gain == 0 ? 0.0 : right[i] * gain;
        }
    }

private:
    double from_ = 0, to_ = 0, current_ = 0;
    int done_ = 0, total_ = 0;
};
