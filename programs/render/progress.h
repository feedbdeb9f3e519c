// The progress bar on stderr (only on a terminal, only for work that lasts)
// and the lines printed above it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace render {

class Progress {
public:
    // Draws nothing unless enabled; totalFrames is the work across all files.
    Progress(bool enabled, std::uint64_t totalFrames, std::size_t files);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void AddFrames(std::uint64_t frames) { done_.fetch_add(frames, std::memory_order_relaxed); }
    void FileDone() { filesDone_.fetch_add(1, std::memory_order_relaxed); }
    // A whole line on stderr, with the bar cleared first and redrawn later.
    void Line(const std::string& line);
    // Stops drawing; a bar that was shown is drawn a last time, with the
    // final counts, and left on its line.
    void Finish();

private:
    void Run();
    void Draw();
    void Clear();

    const bool enabled_;
    const std::uint64_t total_;
    const std::size_t files_;
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::size_t> filesDone_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool drawn_ = false;  // the bar is on the screen now
    bool shown_ = false;  // the bar was ever drawn
    std::chrono::steady_clock::time_point start_;
    std::thread thread_;
};

}  // namespace render
