/*
 * Reads the length a WAV or AIFF header states without decoding audio. PromisedFrames identifies
 * the container from its first 12 bytes, then hands the stream, now standing at the first chunk,
 * to the walker for that format. The walkers step from chunk to chunk until one gives the count;
 * running out of data gives nothing, as does a file that cannot be opened.
 */
#include "programs/render/promised_length.h"

#include <array>
#include <fstream>

namespace render {

namespace {

constexpr std::uint32_t kUnfinishedSize = 0xFFFFFFFFu;
constexpr std::uint16_t kWavePcm = 1, kWaveFloat = 3, kWaveExtensible = 0xFFFE;

class Header {
public:
    explicit Header(const std::string& path) : in_(path, std::ios::binary) {}

    // The next n bytes, or nothing past the end.
    template <std::size_t n>
    std::optional<std::array<unsigned char, n>> Take() {
        std::array<unsigned char, n> bytes{};
        if (!in_.read(reinterpret_cast<char*>(bytes.data()), n)) return std::nullopt;
        return bytes;
    }
    // Seeking beyond the end need not fail; the next Take then returns nothing and ends the walk.
    bool Skip(std::uint64_t count) {
        return static_cast<bool>(in_.seekg(static_cast<std::streamoff>(count), std::ios::cur));
    }

private:
    std::ifstream in_;
};

template <std::size_t n>
bool Is(const std::array<unsigned char, n>& bytes, std::size_t at, const char (&tag)[5]) {
    for (std::size_t i = 0; i < 4; ++i)
        if (bytes[at + i] != static_cast<unsigned char>(tag[i])) return false;
    return true;
}

template <std::size_t n>
std::uint32_t Little(const std::array<unsigned char, n>& bytes, std::size_t at, std::size_t size = 4) {
    // Starts at the most significant byte, the last one: 10 B1 02 00 in hex gives 0x0002B110, or
    // 176400.
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | bytes[at + i];
    return value;
}

template <std::size_t n>
std::uint32_t Big(const std::array<unsigned char, n>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | bytes[at + i];
    return value;
}

// Chunks follow the RIFF or FORM header, each an ID, a size and a body padded to an even length.
std::optional<std::int64_t> WaveFrames(Header& header) {
    // Stays 0 until a format chunk is read, so a data chunk that comes before it yields nothing.
    std::uint32_t frameBytes = 0;
    while (auto chunk = header.Take<8>()) {
        std::uint32_t size = Little(*chunk, 4);
        if (Is(*chunk, 0, "fmt ")) {
            auto format = header.Take<16>();
            if (!format || size < 16) return std::nullopt;
            auto tag = static_cast<std::uint16_t>(Little(*format, 0, 2));
            if (tag != kWavePcm && tag != kWaveFloat && tag != kWaveExtensible) return std::nullopt;
            frameBytes = Little(*format, 12, 2);
            // The 16 bytes just read are part of the body; the skip below passes over the rest,
            // such as an extensible format's extra fields.
            size -= 16;
        } else if (Is(*chunk, 0, "data")) {
            if (frameBytes == 0 || size == 0 || size == kUnfinishedSize) return std::nullopt;
            // A data size of 176400 with 4 bytes per frame promises 44100 frames; an incomplete
            // last frame is dropped.
            return static_cast<std::int64_t>(size / frameBytes);
        }
        // An odd body has a pad byte that its size leaves out: size 5 skips 6.
        if (!header.Skip(size + (size & 1u))) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::int64_t> AiffFrames(Header& header) {
    while (auto chunk = header.Take<8>()) {
        std::uint32_t size = Big(*chunk, 4);
        if (Is(*chunk, 0, "COMM")) {
            auto common = header.Take<6>();  // channels (2 bytes), then the frame count
            if (!common) return std::nullopt;
            std::uint32_t frames = Big(*common, 2);
            if (frames == 0 || frames == kUnfinishedSize) return std::nullopt;
            return static_cast<std::int64_t>(frames);
        }
        if (!header.Skip(size + (size & 1u))) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> PromisedFrames(const std::string& path) {
    Header header(path);
    auto start = header.Take<12>();
    if (!start) return std::nullopt;
    if (Is(*start, 0, "RIFF") && Is(*start, 8, "WAVE")) return WaveFrames(header);
    if (Is(*start, 0, "FORM") && (Is(*start, 8, "AIFF") || Is(*start, 8, "AIFC"))) return AiffFrames(header);
    return std::nullopt;
}

}  // namespace render
