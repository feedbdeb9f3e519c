/*
 * Draws a progress bar on stderr from a thread of its own, while callers report work by bumping
 * atomic counters. The mutex guards the drawing flags and the writes to the terminal, so a printed
 * line and the bar do not mix. Finish ends the thread after a last drawing, and the destructor
 * calls it too.
 */
#include "programs/render/progress.h"

#include <unistd.h>

#include <cstdio>

namespace render {

namespace {

constexpr auto kFirstDraw = std::chrono::milliseconds(500);  // short work shows no bar
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

}  // namespace

Progress::Progress(bool enabled, std::uint64_t totalFrames, std::size_t files)
    : enabled_(enabled && isatty(STDERR_FILENO) == 1),
      total_(totalFrames),
      files_(files),
      start_(std::chrono::steady_clock::now()) {
    if (enabled_) thread_ = std::thread([this] { Run(); });
}

Progress::~Progress() { Finish(); }

void Progress::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second call, such as the destructor's after an explicit Finish, ends here.
        if (stopping_) return;
        stopping_ = true;
        // Work that lasted long enough for a bar ends with one, also when it
        // ended before the drawing thread's first turn came (a run suspended
        // and resumed just before its end).
        if (shown_ || (enabled_ && std::chrono::steady_clock::now() - start_ >= kFirstDraw)) {
            Draw();
            std::fputs("\n", stderr);
            std::fflush(stderr);
            drawn_ = false;
        }
    }
    // The lock is released by now: Run must take the mutex again to see stopping_ and return, or
    // the join would wait forever.
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Progress::Line(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    Clear();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void Progress::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // Waiting releases the mutex, so Line can print between drawings.
        wake_.wait_for(lock, kRedraw);
        if (!stopping_ && std::chrono::steady_clock::now() - start_ >= kFirstDraw) Draw();
    }
}

void Progress::Draw() {
    std::uint64_t done = done_.load(std::memory_order_relaxed);
    double fraction = total_ > 0 ? static_cast<double>(done) / static_cast<double>(total_) : 0.0;
    std::size_t filesDone = filesDone_.load(std::memory_order_relaxed);
    // The total can differ from the frames counted, so the bar is capped at 1 and set full once
    // the last file is done.
    if (fraction > 1.0 || filesDone == files_) fraction = 1.0;
    int filled = static_cast<int>(fraction * kBarWidth);
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = 0;
    std::fprintf(stderr, "\r[%s] %3d%%  %zu/%zu files\033[K", bar, static_cast<int>(fraction * 100.0), filesDone,
                 files_);
    std::fflush(stderr);
    drawn_ = shown_ = true;
}

void Progress::Clear() {
    if (!drawn_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace render
