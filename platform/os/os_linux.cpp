// Linux implementation of the operating-system services.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/embedded_resources.h"
#include "platform/os/os.h"

namespace os {

namespace {

std::atomic<void*> moduleHandle{nullptr};

// The dynamic loader names the object that holds a given address; any
// function of this file lies inside the plug-in module.
bool LocateModule(Dl_info& info) {
    return dladdr(reinterpret_cast<void*>(&LocateModule), &info) != 0 && info.dli_fname;
}

// Load-time entry: the system loads the module and this runs first.
__attribute__((constructor)) void OnModuleLoad() {
    Dl_info info{};
    if (LocateModule(info)) StoreModuleHandle(info.dli_fbase);
}

}  // namespace

void StoreModuleHandle(void* handle) { moduleHandle.store(handle, std::memory_order_release); }

void* ModuleHandle() { return moduleHandle.load(std::memory_order_acquire); }

std::string ModuleFileName() {
    Dl_info info{};
    if (!LocateModule(info) || !info.dli_fname[0]) return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

double WallClockSeconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
}

std::uint32_t ClockTicksMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

std::string NativePath(const std::string& path) {
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(NativePath(path).c_str(), "wb");
    if (!file) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool ListDirectory(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = opendir(folder.empty() ? "." : NativePath(folder).c_str());
    if (!dir) return false;
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    return true;
}

EntryKind FileStatus(const std::string& path) {
    struct stat status {};
    if (stat(NativePath(path).c_str(), &status) != 0) return EntryKind::Missing;
    return S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
}

void Beep(int, int) {}

// Embedded resources are the images the module registers when it loads.
bool FindEmbeddedResource(const char* type, int number, const unsigned char*& data, std::size_t& size) {
    return type && std::strcmp(type, "DATA") == 0 && FindRegisteredResource(number, data, size);
}

bool FindEmbeddedResource(const char*, const char*, const unsigned char*&, std::size_t&) {
    return false;  // resources here are numbered only
}

}  // namespace os
