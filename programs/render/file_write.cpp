/*
 * Writes a file under a temporary name and renames it over the target once its bytes are synced to
 * disk. A failed write, sync or rename removes the temporary file and throws. TemporarySibling
 * only composes a name and creates nothing.
 */
#include "programs/render/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "programs/render/failure.h"

namespace fs = std::filesystem;

namespace render {

// Staying in the target's folder keeps the later rename within one file system, and the atomic
// serial keeps names apart between threads.
fs::path TemporarySibling(const fs::path& target) {
    static std::atomic<unsigned> serial{0};
    return target.parent_path() /
           ("." + std::string(kTool) + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".part");
}

void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, bool force) {
    std::error_code error;
    if (!force && fs::exists(path, error)) throw Failure(path + " exists (use --force to overwrite)");
    fs::path target(path);
    fs::path temporary = TemporarySibling(target);
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) throw Failure("cannot create " + path + ": " + std::strerror(errno));
    std::size_t done = 0;
    // write may take only part of the bytes or be interrupted by a signal, so the loop goes on
    // from done.
    while (done < bytes.size()) {
        ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    // Saved before fsync and close can change errno.
    int reason = errno;
    bool ok = done == bytes.size() && fsync(descriptor) == 0;
    if (!ok && done == bytes.size()) reason = errno;
    close(descriptor);
    if (ok) fs::rename(temporary, target, error);
    if (!ok || error) {
        fs::remove(temporary, error);
        throw Failure("cannot write " + path + ": " + (ok ? error.message() : std::strerror(reason)));
    }
}

}  // namespace render
