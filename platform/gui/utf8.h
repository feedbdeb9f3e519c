// UTF-8 text as code points.
#pragma once

#include <string>
#include <string_view>

// The code points of text. Each ill-formed sequence (its longest start that
// could still have been well formed, or else one byte) becomes one U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
