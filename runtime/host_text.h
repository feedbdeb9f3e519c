// Copies a text into a host's buffer, never writing more than the buffer's
// documented size: at most capacity - 1 characters and the terminator.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// Bytes, terminator included, written into host buffers whose size the
// interface fixes, and the bound chosen for parameter texts.
constexpr std::size_t kEffectNameCapacity = 32;
constexpr std::size_t kVendorCapacity = 64;
constexpr std::size_t kProductCapacity = 64;
constexpr std::size_t kProgramNameCapacity = 24;
constexpr std::size_t kParameterTextCapacity = 24;

inline void CopyHostText(char* destination, const std::string& text, std::size_t capacity) {
    if (!destination || capacity == 0) return;
    std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}
