// Paths next to the plug-in module, and the diagnostics log.
#pragma once

#include <string>

// Full file name of the plug-in module; empty when it cannot be found.
std::string ModulePath();
// ModulePath up to and including its last separator (\ or /); empty without one.
std::string ModuleDirectory();
// ModuleDirectory followed by p, less one leading separator of p, with the
// system's separator throughout (Linux: every \ becomes /). Nothing else is
// normalised.
std::string ModuleRelativePath(const std::string& p);

// The two rules above over a given module path.
std::string DirectoryPart(const std::string& path);
std::string RelativePathIn(const std::string& directory, const std::string& p);

// Appends "text\n" to the log file in the root folder, then beeps; a log that
// cannot be opened loses the line silently, without a beep.
void LogLine(const char* text);
// The same, to the given log file.
void LogLineTo(const char* logPath, const char* text);
