#include "host/render/module_path.h"

#include <unistd.h>

#include <filesystem>

#ifndef BRUMHOLD_DEFAULT_MODULE
#define BRUMHOLD_DEFAULT_MODULE "brumhold.so"
#endif

namespace render {

namespace {

constexpr char kModuleFile[] = "brumhold.so";

}  // namespace

std::string DefaultModulePath() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path beside = self.parent_path() / kModuleFile;
        if (access(beside.c_str(), R_OK) == 0) return beside.string();
    }
    return BRUMHOLD_DEFAULT_MODULE;
}

std::string ModuleTag(const std::string& modulePath) {
    std::string stem = std::filesystem::path(modulePath).stem().string();
    return stem.empty() ? "render" : stem;
}

}  // namespace render
