/*
 * Compares font names byte by byte, folding only A to Z, whatever the locale.
 */
#include "platform/gui/font_lookup.h"

bool FontNameMatches(const std::string& requested, const char* name) {
    std::size_t i = 0;
    for (; i < requested.size() && name[i] != '\0'; ++i) {
        char x = requested[i], y = name[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    // Both must end together, so a mere prefix fails.
    return i == requested.size() && name[i] == '\0';
}
