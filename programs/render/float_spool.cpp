/*
 * Spools samples through an unlinked temporary file. The order is Append as often as needed, then
 * Rewind, then Read: writing and reading share the descriptor's one offset, so they cannot be
 * mixed. Append gathers floats in buffer_, and Rewind flushes what is left there. Failed system
 * calls on the file's data throw Failure.
 */
#include "programs/render/float_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "programs/render/failure.h"
#include "programs/render/file_write.h"

namespace render {

namespace {

constexpr std::size_t kBufferSamples = 64 * 1024;

// Takes errno's value as an argument, before building the message can change it.
[[noreturn]] void Fail(const char* what, int error) {
    throw Failure(std::string(what) + " the temporary file for --normalize: " + std::strerror(error));
}

}  // namespace

FloatSpool::FloatSpool(const std::string& folder) {
    std::filesystem::path name = TemporarySibling(std::filesystem::path(folder) / "spool");
    descriptor_ = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor_ < 0) Fail("cannot create", errno);
    // The open descriptor keeps the data alive until the destructor closes it.
    unlink(name.c_str());
    buffer_.reserve(kBufferSamples);
}

FloatSpool::~FloatSpool() {
    if (descriptor_ >= 0) close(descriptor_);
}

void FloatSpool::Append(const double* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        buffer_.push_back(static_cast<float>(samples[i]));
        // Flushing at the reserved size means the buffer does not have to grow.
        if (buffer_.size() == kBufferSamples) Flush();
    }
}

void FloatSpool::Flush() {
    const auto* bytes = reinterpret_cast<const char*>(buffer_.data());
    std::size_t left = buffer_.size() * sizeof(float);
    while (left > 0) {
        ssize_t wrote = write(descriptor_, bytes, left);
        if (wrote < 0 && errno == EINTR) continue;
        // A write that takes nothing sets no errno, so it is reported as a full disk.
        if (wrote <= 0) Fail("cannot write", wrote < 0 ? errno : ENOSPC);
        bytes += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    buffer_.clear();
}

void FloatSpool::Rewind() {
    Flush();
    if (lseek(descriptor_, 0, SEEK_SET) != 0) Fail("cannot read", errno);
}

std::size_t FloatSpool::Read(float* samples, std::size_t count) {
    auto* bytes = reinterpret_cast<char*>(samples);
    std::size_t want = count * sizeof(float), got = 0;
    // read may return less than asked, even part of a float, so bytes are gathered until the
    // request is met or the file ends.
    while (got < want) {
        ssize_t read = ::read(descriptor_, bytes + got, want - got);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) Fail("cannot read", errno);
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    return got / sizeof(float);
}

}  // namespace render
