/*
 * Streams a pipe into an unnamed temporary file, so that an input readable only once can be opened
 * again and searched. The constructor makes the file, drops its name at once and has Fill move
 * blocks across until the pipe reports its end. The name Path() gives leads through descriptor_,
 * so it works only while the object keeps that open.
 */
#include "programs/render/input_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "programs/render/failure.h"
#include "programs/render/stop_signal.h"

namespace render {

namespace {

constexpr std::size_t kBlockBytes = 1 << 20;

[[noreturn]] void Fail(const std::string& what, int error) {
    throw Failure("cannot copy the pipe to a temporary file: " + what + ": " + std::strerror(error));
}

}  // namespace

bool IsPipe(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

InputCopy::InputCopy(const std::string& pipe) {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "brumhold-render-input-XXXXXX").string();
    // On an error temp_directory_path returns an empty path, which would leave the pattern
    // relative to the working directory.
    if (error) pattern = "/tmp/brumhold-render-input-XXXXXX";
    descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) Fail(pattern, errno);
    unlink(pattern.c_str());
    path_ = "/proc/self/fd/" + std::to_string(descriptor_);

    // The destructor does not run for an object whose constructor throws, so the descriptor is
    // closed here.
    try {
        Fill(pipe);
    } catch (...) {
        close(descriptor_);
        throw;
    }
}

void InputCopy::Fill(const std::string& pipe) {
    int source = open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) throw Failure(std::string("cannot read: ") + std::strerror(errno));
    std::vector<char> block(kBlockBytes);
    for (;;) {
        if (StopRequested()) {
            close(source);
            throw Interrupted();
        }
        ssize_t got = read(source, block.data(), block.size());
        // A signal that breaks the read leads back to the stop check above.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int reason = errno;
            close(source);
            throw Failure(std::string("cannot read: ") + std::strerror(reason));
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            ssize_t wrote = write(descriptor_, block.data() + done, static_cast<std::size_t>(got - done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                // Saved before close, which may change errno; a write of 0 bytes counts as a full
                // disk instead of looping forever.
                int reason = wrote < 0 ? errno : ENOSPC;
                close(source);
                Fail("the temporary folder", reason);
            }
            done += wrote;
        }
    }
    close(source);
}

InputCopy::~InputCopy() {
    if (descriptor_ >= 0) close(descriptor_);
}

}  // namespace render
