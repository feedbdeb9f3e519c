#include "runtime/paths.h"

#include "platform/os/os.h"

std::string ModulePath() { return os::ModuleFileName(); }

std::string ModuleDirectory() { return DirectoryPart(ModulePath()); }

// In the system's own form: a relative path may be written with either
// separator, and a Linux module's folder takes only "/".
std::string ModuleRelativePath(const std::string& p) { return os::NativePath(RelativePathIn(ModuleDirectory(), p)); }

std::string DirectoryPart(const std::string& path) {
    std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string RelativePathIn(const std::string& directory, const std::string& p) {
    bool leadingSeparator = !p.empty() && (p[0] == '\\' || p[0] == '/');
    return directory + (leadingSeparator ? p.substr(1) : p);
}

void LogLine(const char* text) { LogLineTo(os::LogFilePath(), text); }

void LogLineTo(const char* logPath, const char* text) {
    if (os::AppendLine(logPath, text ? text : "")) os::Beep(2000, 200);
}
