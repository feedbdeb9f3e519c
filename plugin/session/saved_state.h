// The state the plug-in formats save: the preamp's 260-byte chunk, the
// same bytes in every format, which every format restores. The VST 3
// plug-in saves its bypass parameter after the chunk, in a tail of its own;
// the other formats restore a state with that tail as the chunk alone.
#pragma once

#include <cstddef>
#include <cstring>

namespace saved_state {

// The tail: four tag bytes, then the bypass as a little-endian 32-bit 0 or 1.
constexpr std::size_t kTailSize = 8;
inline constexpr unsigned char kTailTag[4] = {'B', 'y', 'p', 's'};

inline void WriteTail(unsigned char (&tail)[kTailSize], bool bypass) noexcept {
    std::memcpy(tail, kTailTag, sizeof kTailTag);
    tail[4] = bypass ? 1 : 0;
    tail[5] = tail[6] = tail[7] = 0;
}

// True, with the bypass, for a whole tail of the right form.
inline bool ReadTail(const unsigned char* tail, std::size_t size, bool& bypass) noexcept {
    if (!tail || size != kTailSize || std::memcmp(tail, kTailTag, sizeof kTailTag) != 0) return false;
    if (tail[5] != 0 || tail[6] != 0 || tail[7] != 0 || tail[4] > 1) return false;
    bypass = tail[4] == 1;
    return true;
}

// Whether size bytes are a chunk of chunkSize bytes, alone or followed by
// a tail (the chunk's own content is the caller's to check).
inline bool ChunkAloneOrWithTail(const unsigned char* bytes, std::size_t size, std::size_t chunkSize) noexcept {
    bool bypass = false;
    return size == chunkSize || (bytes && size > chunkSize && ReadTail(bytes + chunkSize, size - chunkSize, bypass));
}

}  // namespace saved_state
