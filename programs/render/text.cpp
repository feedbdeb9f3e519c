/*
 * Trims, compares, parses and formats short texts without keeping any state. Case and space tests
 * look at one byte at a time under the current C locale. Parsing reports failure as an empty
 * optional, and the level functions take linear amplitudes, with 1.0 as 0 dBFS.
 */
#include "programs/render/text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace render {

namespace {

// The cast matters: where char is signed, bytes above 0x7F are negative, and std::isspace is
// undefined for those.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char LowerChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::string Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerChar(c);
    return out;
}

// Checks the whole shape by hand first, because std::from_chars alone would also accept "inf" and
// "nan" and stop quietly at trailing text. "5." and ".5" pass; ".", "1e" and " 1" do not.
std::optional<double> ParsePlainNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponent;
        if (exponent == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // std::from_chars takes no leading plus, so it is dropped. A digit was found above, so text is
    // not empty here.
    std::string_view body = text.front() == '+' ? text.substr(1) : text;
    double value = 0.0;
    auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    // 1e999 has a valid shape but is beyond a double's range, and is refused here.
    if (error != std::errc() || end != body.data() + body.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FourChars(VstInt32 id) {
    auto bits = static_cast<std::uint32_t>(id);
    std::string out;
    // Takes the highest byte first: 0x4B5A3437 gives "KZ47". One byte outside 0x20 to 0x7E
    // discards the characters gathered so far and returns the whole ID in hex.
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((bits >> shift) & 0xFFu);
        if (c < 0x20 || c > 0x7E) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", bits);
            return hex;
        }
        out += c;
    }
    return out;
}

std::string Decibels(double amplitude) {
    // Negated so that NaN ends here too, along with zero and negatives; 0.5 gives "-6.0".
    if (!(amplitude > 0.0)) return "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 20.0 * std::log10(amplitude));
    return text;
}

bool IsSilent(double amplitude) { return !(amplitude >= std::ldexp(1.0, -24)); }

std::string PeakText(double amplitude) { return IsSilent(amplitude) ? "silent" : Decibels(amplitude) + " dBFS"; }

}  // namespace render
