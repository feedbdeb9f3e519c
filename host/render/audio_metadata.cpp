#include "host/render/audio_metadata.h"

#include <sndfile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace render {

namespace {

// Room for a long coding history (each processing step adds a line), below
// the 16 KiB libsndfile takes at most.
constexpr std::size_t kHistoryBytes = 16000;
using Broadcast = SF_BROADCAST_INFO_VAR(kHistoryBytes);

constexpr int kStrings[] = {SF_STR_TITLE, SF_STR_COPYRIGHT, SF_STR_SOFTWARE, SF_STR_ARTIST,      SF_STR_COMMENT,
                            SF_STR_DATE,  SF_STR_ALBUM,     SF_STR_LICENSE,  SF_STR_TRACKNUMBER, SF_STR_GENRE};

template <class Record>
std::vector<unsigned char> BytesOf(const Record& record, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    return std::vector<unsigned char>(bytes, bytes + size);
}

}  // namespace

Metadata ReadMetadata(sf_private_tag* file) {
    Metadata metadata;
    auto broadcast = std::make_unique<Broadcast>();
    if (sf_command(file, SFC_GET_BROADCAST_INFO, broadcast.get(), sizeof(Broadcast)) == SF_TRUE) {
        std::size_t history = std::min<std::size_t>(broadcast->coding_history_size, kHistoryBytes);
        metadata.broadcast = BytesOf(*broadcast, offsetof(Broadcast, coding_history) + history);
    }
    for (int kind : kStrings)
        if (const char* text = sf_get_string(file, kind)) metadata.strings.emplace_back(kind, text);
    std::uint32_t count = 0;
    if (sf_command(file, SFC_GET_CUE_COUNT, &count, sizeof count) == SF_TRUE && count > 0) {
        // A cue list holds its count and then its points.
        metadata.cues.resize(offsetof(SF_CUES, cue_points) + count * sizeof(SF_CUE_POINT));
        if (sf_command(file, SFC_GET_CUE, metadata.cues.data(), static_cast<int>(metadata.cues.size())) != SF_TRUE)
            metadata.cues.clear();
    }
    return metadata;
}

void WriteMetadata(sf_private_tag* file, const Metadata& metadata) {
    // Each is written where the container holds it; libsndfile refuses the rest.
    if (!metadata.broadcast.empty()) {
        std::vector<unsigned char> copy = metadata.broadcast;
        sf_command(file, SFC_SET_BROADCAST_INFO, copy.data(), static_cast<int>(copy.size()));
    }
    for (const auto& [kind, text] : metadata.strings) sf_set_string(file, kind, text.c_str());
    if (!metadata.cues.empty()) {
        std::vector<unsigned char> copy = metadata.cues;
        sf_command(file, SFC_SET_CUE, copy.data(), static_cast<int>(copy.size()));
    }
}

}  // namespace render
