// UTF-8 text as code points.
#pragma once

#include <string>
#include <string_view>

// The code points of text. Each ill-formed sequence (its longest start that
// could still have been well formed, or else one byte) becomes one U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// The UTF-8 bytes of one code point; empty for a surrogate or a value past
// U+10FFFF.
std::string EncodeUtf8(char32_t character);
