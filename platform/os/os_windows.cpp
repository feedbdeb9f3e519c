// Windows implementation of the operating-system services, embedded
// resources included.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/os/embedded_resources.h"
#include "platform/os/os.h"

namespace os {

namespace {
std::atomic<void*> moduleHandle{nullptr};
}

void StoreModuleHandle(void* handle) { moduleHandle.store(handle, std::memory_order_release); }

void* ModuleHandle() { return moduleHandle.load(std::memory_order_acquire); }

// A null handle (a program that links the code itself, where no load
// notification comes) names the program's own file.
std::string ModuleFileName() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(ModuleHandle()), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(path, length);
}

// The system time comes in 100 ns units since 1601; counted from 1970 in
// microseconds it fits a double's mantissa exactly.
double WallClockSeconds() {
    constexpr std::uint64_t kMicrosecondsFrom1601To1970 = 11644473600ull * 1000000u;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const std::uint64_t microseconds = ticks / 10u;
    return static_cast<double>(microseconds - kMicrosecondsFrom1601To1970) * 1e-6;
}

std::uint32_t ClockTicksMs() { return static_cast<std::uint32_t>(GetTickCount()); }

// The system's file functions take either separator.
std::string NativePath(const std::string& path) { return path; }

bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool ListDirectory(const std::string& folder, std::vector<std::string>& names) {
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA entry{};
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive root
    do names.emplace_back(entry.cFileName);
    while (FindNextFileA(search, &entry));
    FindClose(search);
    return true;
}

EntryKind FileStatus(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Directory : EntryKind::File;
}

void Beep(int frequencyHz, int durationMs) {
    if (frequencyHz > 0 && durationMs > 0) ::Beep(static_cast<DWORD>(frequencyHz), static_cast<DWORD>(durationMs));
}

namespace {

bool FindInModule(const char* type, const char* name, const unsigned char*& data, std::size_t& size) {
    // A null handle is the program's own image.
    auto module = static_cast<HMODULE>(ModuleHandle());
    HRSRC found = FindResourceA(module, name, type);
    if (!found) return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD length = SizeofResource(module, found);
    if (!bytes || length == 0) return false;
    data = static_cast<const unsigned char*>(bytes);
    size = length;
    return true;
}

}  // namespace

// The module's own resources; images registered at run time (programs
// without resources of their own, such as tests) come after them.
bool FindEmbeddedResource(const char* type, int number, const unsigned char*& data, std::size_t& size) {
    if (!type || number < 0 || number > 0xFFFF) return false;
    if (FindInModule(type, MAKEINTRESOURCEA(number), data, size)) return true;
    return std::strcmp(type, "DATA") == 0 && FindRegisteredResource(number, data, size);
}

bool FindEmbeddedResource(const char* type, const char* name, const unsigned char*& data, std::size_t& size) {
    if (!type || !name || !*name) return false;
    return FindInModule(type, name, data, size);
}

}  // namespace os

// Load-time entry: the system passes the module handle when it loads the
// library.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        os::StoreModuleHandle(instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
