/*
 * Carries a recording's metadata from one open libsndfile handle to another by way of a Metadata
 * value. ReadMetadata takes the broadcast record, the strings and the cue list from the handle and
 * the remaining texts from the path. WriteMetadata then decides by container whether a text goes
 * out as a libsndfile string or as a whole chunk, so that it is not written twice, and gathers
 * descriptions of what was dropped. The helpers turn libsndfile's structs into plain bytes and
 * chunk bodies; no state is kept between calls.
 */
#include "programs/render/audio_metadata.h"

#include <sndfile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "programs/render/audio_file.h"

namespace render {

namespace {

// Room for a long coding history (each processing step adds a line), below
// the 16 KiB libsndfile takes at most.
constexpr std::size_t kHistoryBytes = 16000;
using Broadcast = SF_BROADCAST_INFO_VAR(kHistoryBytes);

// The string kinds ReadMetadata asks for. A kind left out here is not read, so it cannot reach an
// output through Metadata::strings.
constexpr int kStrings[] = {SF_STR_TITLE, SF_STR_COPYRIGHT, SF_STR_SOFTWARE, SF_STR_ARTIST,      SF_STR_COMMENT,
                            SF_STR_DATE,  SF_STR_ALBUM,     SF_STR_LICENSE,  SF_STR_TRACKNUMBER, SF_STR_GENRE};

// Copies the first size bytes of a record, so a variable-length one can be cut off after its used
// part. size must not exceed the record's own size.
template <class Record>
std::vector<unsigned char> BytesOf(const Record& record, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    return std::vector<unsigned char>(bytes, bytes + size);
}

bool IsWav(Container container) {
    return container == Container::Wav || container == Container::WavEx || container == Container::Rf64;
}

// A LIST chunk's body starts with a four-character type, which tells an INFO list from others such
// as adtl. The comparison needs a body of at least four bytes.
bool HasInfoList(const ContainerTexts& texts) {
    for (const TextChunk& chunk : texts.chunks)
        if (chunk.id == "LIST" && std::memcmp(chunk.body.data(), "INFO", 4) == 0) return true;
    return false;
}

// Appends the low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void PutLittle32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A WAV cue chunk's body from libsndfile's cue list, for RF64 files, where
// libsndfile writes none of its own.
std::vector<unsigned char> CueChunk(const std::vector<unsigned char>& cues) {
    // The list arrives as untyped bytes, so the count and then the points are copied into real
    // structs before their fields are read. The body comes to 4 + 24 bytes per point, 52 for two
    // points.
    SF_CUES_VAR(1) head{};
    std::memcpy(&head, cues.data(), offsetof(SF_CUES, cue_points));
    std::vector<unsigned char> body;
    PutLittle32(body, head.cue_count);
    for (std::uint32_t i = 0; i < head.cue_count; ++i) {
        SF_CUE_POINT point{};
        std::memcpy(&point, cues.data() + offsetof(SF_CUES, cue_points) + i * sizeof(SF_CUE_POINT), sizeof point);
        // The order of these six fields is the layout of a WAV cue point. libsndfile's point also
        // has a name, which has no place in this chunk.
        for (std::uint32_t field :
             {static_cast<std::uint32_t>(point.indx), point.position, static_cast<std::uint32_t>(point.fcc_chunk),
              static_cast<std::uint32_t>(point.chunk_start), static_cast<std::uint32_t>(point.block_start),
              point.sample_offset})
            PutLittle32(body, field);
    }
    return body;
}

// The body is taken by value because SF_CHUNK_INFO wants a pointer to writable data. The id must
// have four characters, hence the trailing blank in "cue ".
bool SetChunk(sf_private_tag* file, const std::string& id, std::vector<unsigned char> body) {
    SF_CHUNK_INFO chunk{};
    std::memcpy(chunk.id, id.data(), 4);
    chunk.id_size = 4;
    chunk.datalen = static_cast<unsigned>(body.size());
    chunk.data = body.data();
    return sf_set_chunk(file, &chunk) == SF_ERR_NO_ERROR;
}

std::string Described(const TextChunk& chunk) {
    if (chunk.id != "LIST") return "the " + chunk.id + " chunk";
    return std::memcmp(chunk.body.data(), "adtl", 4) == 0 ? "the cue labels" : "the INFO texts";
}

}  // namespace

// Each string counts nine bytes beyond its characters, so a four-letter title adds 13.
std::uint64_t Metadata::Bytes() const {
    std::uint64_t bytes = broadcast.size() + cues.size() + texts.Bytes();
    for (const auto& [kind, text] : strings) bytes += 8 + text.size() + 1;
    return bytes;
}

Metadata ReadMetadata(sf_private_tag* file, const std::string& path) {
    Metadata metadata;
    // The record is over 16000 bytes, so it lives on the heap; make_unique also zeroes it.
    auto broadcast = std::make_unique<Broadcast>();
    if (sf_command(file, SFC_GET_BROADCAST_INFO, broadcast.get(), sizeof(Broadcast)) == SF_TRUE) {
        // Limits the stated history length to the room there is, then keeps just that much: a
        // history of 300 bytes gives the fixed fields plus 300, not the full buffer.
        std::size_t history = std::min<std::size_t>(broadcast->coding_history_size, kHistoryBytes);
        metadata.broadcast = BytesOf(*broadcast, offsetof(Broadcast, coding_history) + history);
    }
    for (int kind : kStrings)
        if (const char* text = sf_get_string(file, kind)) metadata.strings.emplace_back(kind, text);
    std::uint32_t count = 0;
    if (sf_command(file, SFC_GET_CUE_COUNT, &count, sizeof count) == SF_TRUE && count > 0) {
        // A cue list holds its count and then its points.
        metadata.cues.resize(offsetof(SF_CUES, cue_points) + count * sizeof(SF_CUE_POINT));
        // A failed read would leave a list of zeros behind, so it is emptied and counts as having
        // no cues.
        if (sf_command(file, SFC_GET_CUE, metadata.cues.data(), static_cast<int>(metadata.cues.size())) != SF_TRUE)
            metadata.cues.clear();
    }
    metadata.texts = ReadContainerTexts(path);
    return metadata;
}

std::vector<std::string> WriteMetadata(sf_private_tag* file, Container container, const Metadata& metadata) {
    // Starts with what reading could not carry, so the caller's note covers both ends of the trip.
    std::vector<std::string> dropped = metadata.texts.unreadable;
    if (!metadata.broadcast.empty()) {
        std::vector<unsigned char> copy = metadata.broadcast;
        if (sf_command(file, SFC_SET_BROADCAST_INFO, copy.data(), static_cast<int>(copy.size())) != SF_TRUE)
            dropped.push_back("the broadcast-wave chunk");
    }
    // A WAV file's INFO list and an AIFF file's text chunks are carried
    // whole; libsndfile's strings stand in for them otherwise (and for
    // AIFF's software name, which is no text chunk). A FLAC file's strings
    // are replaced by its whole comment list once it is complete.
    bool whole = IsWav(container) && HasInfoList(metadata.texts);
    bool aiffTexts = container == Container::Aiff && !metadata.texts.chunks.empty();
    for (const auto& [kind, text] : metadata.strings) {
        // With an INFO list carried whole, a title is already inside that chunk, and setting the
        // string as well would store it twice.
        if (whole || (aiffTexts && kind != SF_STR_SOFTWARE)) continue;
        if (sf_set_string(file, kind, text.c_str()) != SF_ERR_NO_ERROR) dropped.push_back("a text field");
    }
    if (!metadata.cues.empty()) {
        bool kept = container == Container::Rf64 ? SetChunk(file, "cue ", CueChunk(metadata.cues)) : [&] {
            std::vector<unsigned char> copy = metadata.cues;
            return sf_command(file, SFC_SET_CUE, copy.data(), static_cast<int>(copy.size())) == SF_TRUE;
        }();
        // For FLAC the cue points are reported as dropped even when libsndfile accepts the
        // command.
        if (!kept || container == Container::Flac) dropped.push_back("the cue points");
    }
    // FLAC skips SetChunk altogether, so each of its chunks ends up in the list.
    for (const TextChunk& chunk : metadata.texts.chunks)
        if (container == Container::Flac || !SetChunk(file, chunk.id, chunk.body)) dropped.push_back(Described(chunk));
    return dropped;
}

}  // namespace render
