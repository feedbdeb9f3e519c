// A lock-free copy of a stereo signal for the editor to look at (meters, the
// tuner): the audio thread only stores each frame into a ring, the editor's
// thread reads the newest frames back and does all the work on them. One
// writer, any number of readers; neither ever waits for the other.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class SignalTap {
public:
    // 2^15 frames: 0.68 s at 48 kHz, 0.17 s at 192 kHz.
    static constexpr std::size_t kFrames = std::size_t{1} << 15;
    // The most a read takes: half the ring, so a reader copying while the
    // writer runs on has the other half as margin.
    static constexpr std::size_t kMaxRead = kFrames / 2;

    // [audio thread] Appends frames (right may be left: a mono signal).
    void Write(const double* left, const double* right, std::size_t frames) noexcept {
        const std::uint64_t at = written_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < frames; ++i) {
            const std::size_t k = static_cast<std::size_t>((at + i) & (kFrames - 1));
            left_[k].store(static_cast<float>(left[i]), std::memory_order_relaxed);
            right_[k].store(static_cast<float>(right[i]), std::memory_order_relaxed);
        }
        written_.store(at + frames, std::memory_order_release);
    }

    // [any thread] Frames written since the tap was made.
    std::uint64_t Written() const noexcept { return written_.load(std::memory_order_acquire); }

    // [reader] Copies the frames from `from` to the newest, at most `max`
    // (kMaxRead at most) of the newest of them, into left and right (either
    // may be null), and moves `from` past them. Frames the writer overwrote
    // before they were read are skipped. Returns the frames copied.
    std::size_t Read(std::uint64_t& from, float* left, float* right, std::size_t max) const noexcept {
        if (max > kMaxRead) max = kMaxRead;
        const std::uint64_t end = written_.load(std::memory_order_acquire);
        std::uint64_t start = from > end ? end : from;
        if (end - start > max) start = end - max;
        // Each frame is loaded with acquire order, so the count read after
        // the copy is not read before it (as a fence would keep it, but
        // ThreadSanitizer follows no fences).
        for (std::uint64_t i = start; i < end; ++i) {
            const std::size_t k = static_cast<std::size_t>(i & (kFrames - 1));
            if (left) left[i - start] = left_[k].load(std::memory_order_acquire);
            if (right) right[i - start] = right_[k].load(std::memory_order_acquire);
        }
        // Frames the writer reached again while they were copied are lost.
        const std::uint64_t now = written_.load(std::memory_order_relaxed);
        std::uint64_t skip = now > start + kFrames ? now - kFrames - start : 0;
        if (skip > end - start) skip = end - start;
        const std::size_t count = static_cast<std::size_t>(end - start - skip);
        if (skip > 0) {
            for (std::size_t i = 0; i < count; ++i) {
                if (left) left[i] = left[i + skip];
                if (right) right[i] = right[i + skip];
            }
        }
        from = end;
        return count;
    }

    // [any thread, nothing running] Forgets what was written.
    void Clear() noexcept { written_.store(0, std::memory_order_release); }

private:
    std::atomic<float> left_[kFrames] = {};
    std::atomic<float> right_[kFrames] = {};
    std::atomic<std::uint64_t> written_{0};
};
