// Finding an installed font face: the file that holds it, or its data where
// the system hands out font data rather than files.
#pragma once

#include <string>
#include <vector>

// Where an installed face's font data is.
struct FontSource {
    std::string file;                 // a font file to read; or, when empty,
    std::vector<unsigned char> data;  // the font data itself
    int faceIndex = 0;                // the face within a font collection
};

// The source of family's face in style (the kBoldFace and kItalicFace bits;
// the nearest face when the family lacks that style); false when the family
// is not installed. A family counts as installed when the system has a face
// by that name (ASCII case ignored) or one it declares a metric-compatible
// stand-in for that name; any other fallback does not count.
bool FindFont(const std::string& family, int style, FontSource& source);

// Whether a face name the system reports is the requested family's name,
// ASCII case ignored.
bool FontNameMatches(const std::string& requested, const char* name);
