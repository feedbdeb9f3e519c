// The log file: its path (the root of the drive or file system unless a
// test points it elsewhere) and appending a line.
#include <atomic>
#include <cstdio>

#include "platform/os/os.h"

namespace os {

namespace {

#ifdef _WIN32
constexpr const char* kDefaultLogPath = "\\vorp.log.txt";
#else
constexpr const char* kDefaultLogPath = "/vorp.log.txt";
#endif

std::atomic<const char*> logFilePath{nullptr};

}  // namespace

const char* LogFilePath() {
    const char* path = logFilePath.load(std::memory_order_acquire);
    return path ? path : kDefaultLogPath;
}

void SetLogFilePath(const char* path) { logFilePath.store(path, std::memory_order_release); }

// On Windows the file is opened in text mode, so the line break is written
// as carriage return and line feed.
bool AppendLine(const char* path, const char* text) {
    std::FILE* file = std::fopen(path, "a");
    if (!file) return false;
    std::fprintf(file, "%s\n", text);
    std::fclose(file);
    return true;
}

}  // namespace os
