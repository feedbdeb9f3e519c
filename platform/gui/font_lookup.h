// Finding the file that holds an installed font face.
#pragma once

#include <string>

// The file of family's face in style (the kBoldFace and kItalicFace bits;
// the nearest face when the family lacks that style), or "" when the family
// is not installed. A family counts as installed when the system has a face
// by that name (ASCII case ignored) or one it declares a metric-compatible
// stand-in for that name; any other fallback does not count.
std::string FindFontFile(const std::string& family, int style);
