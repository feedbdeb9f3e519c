/*
 * Collects the texts of an audio file by walking its chunks or blocks straight from a stream.
 * ReadContainerTexts picks one of three walkers by the opening bytes and hands it the stream
 * placed on the first chunk or block header. The walkers fill one ContainerTexts: what can be
 * carried goes to chunks or comments, and texts that are damaged or too large are noted in
 * unreadable. A RIFF list has to pass ListIsWhole before PadToFour, which relies on its field
 * sizes. A walk that runs out of bytes stops, and what was gathered is returned.
 */
#include "programs/render/container_texts.h"

#include <array>
#include <fstream>

namespace render {

namespace {

// Text chunks are small; a larger one is no text and is not carried.
constexpr std::uint32_t kMaxTextChunk = 4u << 20;
// Bounds the walk, so a file made of countless tiny chunks cannot keep it going.
constexpr int kMaxChunks = 4096;
constexpr const char* kXmlChunks[] = {"iXML", "axml", "_PMX"};

// Each byte is widened before its shift, since one promoted to int could reach the sign bit at 24.
// Bytes 2C 01 00 00 give 300.
std::uint32_t Little32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint64_t Little64(const unsigned char* bytes) {
    return Little32(bytes) | static_cast<std::uint64_t>(Little32(bytes + 4)) << 32;
}

std::string Id(const unsigned char* bytes) { return std::string(reinterpret_cast<const char*>(bytes), 4); }

bool IsXml(const std::string& id) {
    for (const char* xml : kXmlChunks)
        if (id == xml) return true;
    return false;
}

// Pads a body to a multiple of four bytes: an XML text with NULs after it,
// a list by lengthening its last field with NULs (its text ends in one).
void PadToFour(TextChunk& chunk) {
    if (chunk.id != "LIST") {
        while (chunk.body.size() % 4 != 0) chunk.body.push_back(0);
        return;
    }
    std::vector<unsigned char>& body = chunk.body;
    if (body.size() % 4 == 0 || body.size() < 12) return;
    // Finds the last field's header. Fields start after the four-byte list type, and each takes 8
    // bytes of header, its text, and a pad byte when the text is odd.
    std::size_t last = 4;
    for (std::size_t at = 4; at + 8 <= body.size();) {
        last = at;
        std::uint32_t size = Little32(&body[at + 4]);
        at += 8 + size + (size & 1u);
    }
    // An 18-byte list whose one field has size 5 is cut to 17 bytes, grows to 19 with size 7, then
    // gets a pad byte and ends at 20.
    std::uint32_t size = Little32(&body[last + 4]);
    body.resize(last + 8 + size);  // without its pad byte
    // Counts the pad byte an odd length still needs. All before the last text is even in length,
    // so body and size are odd together.
    while ((body.size() + (body.size() & 1u)) % 4 != 0) {
        body.push_back(0);
        ++size;
    }
    if (size & 1u) body.push_back(0);
    // The header has to state the new length, or the added NULs would read as the start of another
    // field.
    for (int i = 0; i < 4; ++i)
        body[last + 4 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(size >> (8 * i));
}

void ReadRiff(std::ifstream& in, bool rf64, ContainerTexts& texts) {
    std::uint64_t dataSize = 0;
    for (int count = 0; count < kMaxChunks; ++count) {
        std::array<unsigned char, 8> header{};
        if (!in.read(reinterpret_cast<char*>(header.data()), 8)) return;
        std::string id = Id(header.data());
        std::uint64_t size = Little32(header.data() + 4), read = 0;
        // RF64 keeps the real length of a large data chunk in ds64, which therefore has to come
        // before it.
        if (rf64 && id == "data" && size == 0xFFFFFFFFu) size = dataSize;
        bool text = id == "LIST" || IsXml(id);
        if (id == "ds64" && size >= 16) {
            std::array<unsigned char, 16> sizes{};
            if (!in.read(reinterpret_cast<char*>(sizes.data()), 16)) return;
            dataSize = Little64(sizes.data() + 8);
            read = 16;
        } else if (text && size <= kMaxTextChunk) {
            TextChunk chunk{id, std::vector<unsigned char>(size)};
            if (!in.read(reinterpret_cast<char*>(chunk.body.data()), static_cast<std::streamsize>(size))) {
                texts.unreadable.push_back("a " + id + " chunk cut short");
                return;
            }
            read = size;
            // Checked first, because a whole list has at least the four bytes that reading its
            // type below needs. A whole list of another type matches neither branch and is skipped
            // without a note.
            if (id == "LIST" && !ListIsWhole(chunk.body)) {
                texts.unreadable.push_back("a damaged LIST chunk");
            } else if (id != "LIST" || Id(chunk.body.data()) == "INFO" || Id(chunk.body.data()) == "adtl") {
                PadToFour(chunk);
                texts.chunks.push_back(std::move(chunk));
            }
        } else if (text) {
            texts.unreadable.push_back("a " + id + " chunk of " + std::to_string(size) +
                                       " bytes, too large for a text");
        }
        // Past the rest of the body and the pad byte that evens an odd size.
        if (!in.seekg(static_cast<std::streamoff>(size + (size & 1u) - read), std::ios::cur)) return;
    }
}

std::uint32_t Big32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

bool IsAiffText(const std::string& id) {
    return id == "NAME" || id == "AUTH" || id == "(c) " || id == "ANNO" || id == "COMT";
}

// The same walk as ReadRiff, but with big-endian sizes and no lists. A text of 5 bytes read whole
// leaves 5 + 1 - 5 = 1 byte to skip.
void ReadAiff(std::ifstream& in, ContainerTexts& texts) {
    for (int count = 0; count < kMaxChunks; ++count) {
        std::array<unsigned char, 8> header{};
        if (!in.read(reinterpret_cast<char*>(header.data()), 8)) return;
        std::string id = Id(header.data());
        std::uint64_t size = Big32(header.data() + 4), read = 0;
        if (IsAiffText(id) && size <= kMaxTextChunk) {
            TextChunk chunk{id, std::vector<unsigned char>(size)};
            if (!in.read(reinterpret_cast<char*>(chunk.body.data()), static_cast<std::streamsize>(size))) {
                texts.unreadable.push_back("a " + id + " chunk cut short");
                return;
            }
            read = size;
            PadToFour(chunk);
            texts.chunks.push_back(std::move(chunk));
        } else if (IsAiffText(id)) {
            texts.unreadable.push_back("a " + id + " chunk of " + std::to_string(size) +
                                       " bytes, too large for a text");
        }
        // Past the rest of the body and the pad byte that evens an odd size.
        if (!in.seekg(static_cast<std::streamoff>(size + (size & 1u) - read), std::ios::cur)) return;
    }
}

void ReadFlac(std::ifstream& in, ContainerTexts& texts) {
    for (int count = 0; count < kMaxChunks; ++count) {
        std::array<unsigned char, 4> header{};
        if (!in.read(reinterpret_cast<char*>(header.data()), 4)) return;
        bool last = (header[0] & 0x80u) != 0;
        int type = header[0] & 0x7F;
        // A 24-bit size keeps a block below 16 MiB, so no limit is checked here.
        std::uint32_t size =
            static_cast<std::uint32_t>(header[1]) << 16 | static_cast<std::uint32_t>(header[2]) << 8 | header[3];
        if (type != 4) {
            if (last || !in.seekg(size, std::ios::cur)) return;
            continue;
        }
        std::vector<unsigned char> body(size);
        if (!in.read(reinterpret_cast<char*>(body.data()), size)) return;
        // A vendor string, then a count of comments, each its length and its text.
        std::size_t at = 0;
        // Reads at the cursor and moves it on; with fewer than four bytes left it returns false
        // and moves nothing.
        auto take32 = [&](std::uint32_t& value) {
            if (at + 4 > body.size()) return false;
            value = Little32(&body[at]);
            at += 4;
            return true;
        };
        std::uint32_t length = 0, comments = 0;
        // The operands run in the order of the block: read the vendor's length, skip its text, and
        // only then read the count.
        if (!take32(length) || (at += length) > body.size() || !take32(comments)) {
            texts.unreadable.push_back("a damaged Vorbis comment block");
            return;
        }
        for (std::uint32_t i = 0; i < comments; ++i) {
            // Comments taken before the damage stay in the result.
            if (!take32(length) || at + length > body.size()) {
                texts.unreadable.push_back("a damaged Vorbis comment block");
                return;
            }
            texts.comments.emplace_back(reinterpret_cast<const char*>(&body[at]), length);
            at += length;
        }
        return;
    }
}

}  // namespace

// Adds 8 bytes of ID and size per chunk and a 4-byte length per comment: a 12-byte body and a
// 10-byte comment make 20 + 14 = 34.
std::uint64_t ContainerTexts::Bytes() const {
    std::uint64_t bytes = 0;
    for (const TextChunk& chunk : chunks) bytes += 8 + chunk.body.size();
    for (const std::string& comment : comments) bytes += 4 + comment.size();
    return bytes;
}

bool ListIsWhole(const std::vector<unsigned char>& body) {
    if (body.size() < 4) return false;
    std::size_t at = 4;
    while (at + 8 <= body.size()) {
        std::uint32_t size = Little32(&body[at + 4]);
        if (size > body.size() - at - 8) return false;
        at += 8 + size + (size & 1u);
    }
    // One past the end is accepted, as the last odd field may lack its pad byte: a 17-byte body
    // with one field of size 5 ends with at = 18. Stray bytes too few for a header leave at short
    // of the end and fail.
    return at >= body.size() && at <= body.size() + 1;
}

ContainerTexts ReadContainerTexts(const std::string& path) {
    ContainerTexts texts;
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 12> start{};
    // Only four bytes at first, as FLAC blocks begin right after the marker while the other kinds
    // have a 12-byte start. A file that does not open ends here too, with an empty result.
    if (!in.read(reinterpret_cast<char*>(start.data()), 4)) return texts;
    if (Id(start.data()) == "fLaC") {
        ReadFlac(in, texts);
        return texts;
    }
    if (!in.read(reinterpret_cast<char*>(start.data() + 4), 8)) return texts;
    const std::string kind = Id(start.data()), form = Id(start.data() + 8);
    if ((kind == "RIFF" || kind == "RF64") && form == "WAVE") ReadRiff(in, kind == "RF64", texts);
    if (kind == "FORM" && (form == "AIFF" || form == "AIFC")) ReadAiff(in, texts);
    return texts;
}

}  // namespace render
