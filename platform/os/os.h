// Operating-system services the plug-in uses directly. One implementation
// file per system (os_linux.cpp, os_windows.cpp) provides them; shared code
// never asks which system it runs on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os {

// [load time] Records the module handle the system gives the library.
void StoreModuleHandle(void* handle);
// The module handle recorded at load time (null before).
void* ModuleHandle();

// Full path of the plug-in's own library file; empty when it cannot be found.
std::string ModuleFileName();

// Seconds since a fixed origin, microsecond resolution; no lock, no allocation.
double WallClockSeconds();

// Milliseconds of elapsed time as a wrapping 32-bit tick count.
std::uint32_t ClockTicksMs();

// Path of the diagnostics log: the file vorp.log.txt in the root folder.
const char* LogFilePath();
// Points the diagnostics log elsewhere (tests); null restores the root file.
void SetLogFilePath(const char* path);

// Appends text and a line break to the file in text mode; false when the file
// cannot be opened.
bool AppendLine(const char* path, const char* text);

// A path as the system's file functions take it: the runtime writes paths
// with either separator, and on systems whose separator is '/' every '\'
// becomes '/'.
std::string NativePath(const std::string& path);

// Replaces the file's content with the bytes; false when it cannot be opened.
bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes);

// Entry names of a folder in listing order, dot entries included; false when
// the folder cannot be opened.
bool ListDirectory(const std::string& folder, std::vector<std::string>& names);

enum class EntryKind { Missing, File, Directory };
EntryKind FileStatus(const std::string& path);

// Sounds the system beep; returns after the sound (does nothing where the
// system has no beep).
void Beep(int frequencyHz, int durationMs);

}  // namespace os
