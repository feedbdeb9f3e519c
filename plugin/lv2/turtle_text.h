// Text written into the bundle's Turtle files by the build-time tools.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace turtle {

// Text inside a Turtle string literal: quotes and backslashes escaped,
// control characters left out.
inline std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out;
}

// A number as a Turtle literal: a whole number as an integer where the port
// is an integer port, otherwise the shortest text that reads back as the
// same double, written as a decimal ("0.1", "50.0") unless it needs an
// exponent.
inline std::string Number(double value, bool integer) {
    char text[64];
    if (integer && std::nearbyint(value) == value && std::fabs(value) < 1e15) {
        const auto [end, error] = std::to_chars(text, text + sizeof text, static_cast<long long>(value));
        return std::string(text, end);
    }
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    std::string out(text, end);
    if (out.find_first_of(".en") == std::string::npos) out += ".0";
    return out;
}

}  // namespace turtle
