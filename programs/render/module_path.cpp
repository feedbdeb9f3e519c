#include "programs/render/module_path.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#ifndef BRUMHOLD_DEFAULT_MODULE
#define BRUMHOLD_DEFAULT_MODULE "brumhold.so"
#endif

namespace render {

namespace {

constexpr char kModuleFile[] = "brumhold.so";

}  // namespace

// The module beside the tool (a build tree), in the VST folder of the
// prefix the tool is installed under (PREFIX/bin and PREFIX/lib/vst), in
// the user's own VST folder (tools/install.sh), else where it was built.
std::string DefaultModulePath() {
    std::vector<std::filesystem::path> places;
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        places.push_back(self.parent_path() / kModuleFile);
        places.push_back(self.parent_path().parent_path() / "lib" / "vst" / kModuleFile);
    }
    const char* home = std::getenv("HOME");
    if (home && *home == '/') places.push_back(std::filesystem::path(home) / ".vst" / kModuleFile);
    for (const std::filesystem::path& place : places)
        if (access(place.c_str(), R_OK) == 0) return place.string();
    return BRUMHOLD_DEFAULT_MODULE;
}

std::string ModuleTag(const std::string& modulePath) {
    std::string stem = std::filesystem::path(modulePath).stem().string();
    return stem.empty() ? "render" : stem;
}

}  // namespace render
