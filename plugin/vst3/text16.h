// Texts between the effect's (ASCII) and the interface's 16-bit strings.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>

// Writes text into a 16-bit buffer of capacity units, the terminator
// included; characters beyond ASCII become '?'.
inline void CopyToUtf16(char16_t* destination, const std::string& text, std::size_t capacity) {
    if (!destination || capacity == 0) return;
    std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        destination[i] = c < 0x80 ? static_cast<char16_t>(c) : u'?';
    }
    destination[length] = u'\0';
}

// The 16-bit text up to its terminator or capacity units, as ASCII; false
// for a character beyond ASCII.
inline bool CopyFromUtf16(const char16_t* source, std::size_t capacity, std::string& text) {
    text.clear();
    if (!source) return false;
    for (std::size_t i = 0; i < capacity && source[i] != u'\0'; ++i) {
        if (source[i] >= 0x80) return false;
        text.push_back(static_cast<char>(source[i]));
    }
    return true;
}

// Two ASCII texts equal but for case (value names, program names).
inline bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
