// What a recording says about itself besides its samples, carried from an
// input to its output so the re-amped file keeps the take's place in a
// session: the broadcast-wave chunk (time reference, description,
// originator...), the text fields (title, artist, comment, date...) and the
// cue points. Their positions count frames, which the render keeps as they
// are (the output is aligned with its input).
#pragma once

#include <string>
#include <utility>
#include <vector>

// libsndfile's handle type (SNDFILE), declared here so the header needs no sndfile.h.
struct sf_private_tag;

namespace render {

struct Metadata {
    // libsndfile's records as bytes: its broadcast record and its cue list,
    // each empty when the file has none.
    std::vector<unsigned char> broadcast, cues;
    std::vector<std::pair<int, std::string>> strings;  // libsndfile's string kind, text
};

Metadata ReadMetadata(sf_private_tag* file);
// Writes what the file's container can hold (WAV all of it, AIFF the texts
// and cues, FLAC the texts); call before the first frame is written.
void WriteMetadata(sf_private_tag* file, const Metadata& metadata);

}  // namespace render
