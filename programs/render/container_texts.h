// The texts a file holds beyond the fixed set of strings libsndfile reads:
// a WAV file's whole INFO list (engineer, ISRC, keywords, repeated
// fields...), its cue labels and notes (the associated-data list) and its
// XML chunks (iXML, axml, XMP); an AIFF file's text chunks (name, author,
// copyright, every annotation, comments); a FLAC file's Vorbis comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

// A chunk as a RIFF or AIFF file holds it: its ID and its body.
struct TextChunk {
    std::string id;
    std::vector<unsigned char> body;
};

struct ContainerTexts {
    // WAV: LIST chunks (INFO, adtl) and XML chunks; AIFF: NAME, AUTH,
    // "(c) ", ANNO and COMT chunks. In the input's order, each padded so its
    // length is a multiple of four (as libsndfile writes chunks) without
    // changing what it says.
    std::vector<TextChunk> chunks;
    // FLAC: every Vorbis comment, "NAME=value", in the input's order.
    std::vector<std::string> comments;
    // What was found but cannot be carried: "a damaged LIST chunk".
    std::vector<std::string> unreadable;
    std::uint64_t Bytes() const;
};

// Reads what a WAV, RF64, AIFF or FLAC file holds; nothing for other files.
ContainerTexts ReadContainerTexts(const std::string& path);

// A LIST chunk's body, "INFO" or "adtl" and its fields, when those are whole.
bool ListIsWhole(const std::vector<unsigned char>& body);

}  // namespace render
