// What a recording says about itself besides its samples, carried from an
// input to its output so the re-amped file keeps the take's place in a
// session: the broadcast-wave chunk (time reference, description,
// originator...), the texts (a WAV file's whole INFO list, a FLAC file's
// every Vorbis comment, AIFF's named texts), the cue points with their
// labels, and XML chunks such as iXML. Their positions count frames, which
// the render keeps as they are (the output is aligned with its input).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "programs/render/container_texts.h"

// libsndfile's handle type (SNDFILE), declared here so the header needs no sndfile.h.
struct sf_private_tag;

namespace render {

enum class Container;

struct Metadata {
    // libsndfile's records as bytes: its broadcast record and its cue list,
    // each empty when the file has none.
    std::vector<unsigned char> broadcast, cues;
    std::vector<std::pair<int, std::string>> strings;  // libsndfile's string kind, text
    ContainerTexts texts;                              // what libsndfile's records leave out
    // The bytes all of it takes in a file, about.
    std::uint64_t Bytes() const;
};

Metadata ReadMetadata(sf_private_tag* file, const std::string& path);
// Writes what the file's container can hold; call before the first frame is
// written. Returns what was not written ("the iXML chunk"). A FLAC file's
// comments are written once the file is complete (see flac_comments.h).
std::vector<std::string> WriteMetadata(sf_private_tag* file, Container container, const Metadata& metadata);

}  // namespace render
