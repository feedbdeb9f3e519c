// Copies a text into a host's buffer, never writing more than the buffer's
// documented size: at most capacity - 1 characters and the terminator. The
// sizes themselves belong to the interface (platform/vst/aeffect.h).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

inline void CopyHostText(char* destination, const std::string& text, std::size_t capacity) {
    if (!destination || capacity == 0) return;
    std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}
