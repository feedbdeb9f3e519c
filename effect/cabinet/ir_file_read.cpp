// The impulse-response file from disk: read whole, up to the size cap, then
// decoded from memory. Paths are UTF-8 on every system.
#include <cstdio>
#include <new>

#include "effect/cabinet/ir_file.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

std::FILE* OpenForReading(const std::string& path) {
#ifdef _WIN32
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, nullptr, 0);
    if (length <= 0) return nullptr;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide.data(), length);
    return _wfopen(wide.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

}  // namespace

bool ReadImpulseFile(const std::string& path, ImpulseAudio& out, std::string& reason) {
    std::FILE* file = path.empty() ? nullptr : OpenForReading(path);
    if (!file) {
        reason = "the file cannot be opened";
        return false;
    }
    // Read in pieces up to one byte past the cap, so that no size the system
    // reports (or fails to report, for a pipe) is trusted.
    std::vector<unsigned char> bytes;
    bool failed = false, short_of_memory = false;
    try {
        while (bytes.size() <= kImpulseMaxFileBytes) {
            const std::size_t at = bytes.size();
            const std::size_t piece = std::size_t{1} << 20;
            bytes.resize(at + piece);
            const std::size_t got = std::fread(bytes.data() + at, 1, piece, file);
            bytes.resize(at + got);
            if (got < piece) {
                failed = std::ferror(file) != 0;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        short_of_memory = true;
    }
    std::fclose(file);
    if (failed || short_of_memory) {
        reason = failed ? "the file cannot be read" : "not enough memory to read the file";
        return false;
    }
    if (bytes.size() > kImpulseMaxFileBytes) {
        reason = "the file is larger than 64 MB";
        return false;
    }
    return ReadImpulse(bytes.data(), bytes.size(), out, reason);
}
