// The state the plug-in formats save: the preamp's 260-byte chunk, then the
// cabinet record when the player's IR is loaded (effect/cabinet/
// cabinet_record.h), the same bytes in every format, which every format
// restores. The VST 3 plug-in saves its bypass parameter after those, in a
// tail of its own; the other formats restore a state with that tail as the
// chunk and record alone.
#pragma once

#include <cstddef>
#include <cstring>

#include "effect/cabinet/cabinet_record.h"

namespace saved_state {

// The chunk: the marker and 64 slots of 32-bit floats.
constexpr std::size_t kChunkSize = 260;

// The tail: four tag bytes, then the bypass as a little-endian 32-bit 0 or 1.
constexpr std::size_t kTailSize = 8;
inline constexpr unsigned char kTailTag[4] = {'B', 'y', 'p', 's'};

// The largest state any format saves (a format reads no more than this).
constexpr std::size_t kLargestState = kChunkSize + cabinet::kRecordLargestSize + kTailSize;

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

// The sizes of what follows the chunk: the record (0 for none) and the
// tail (0 or kTailSize).
struct Parts {
    std::size_t record = 0, tail = 0;
};

// Whether size bytes are a chunk of chunkSize bytes, then perhaps a record,
// then perhaps a tail, with the parts' sizes (the chunk's own content is the
// caller's to check). Bytes after the chunk that begin as a record count as
// one even when damaged: the effect refuses a damaged record itself, while
// the chunk's settings still restore. Where a record's own sizes do not
// add up, a tail that ends the state is still taken as the tail.
inline bool SplitState(const unsigned char* bytes, std::size_t size, std::size_t chunkSize, Parts& parts) noexcept {
    if (!bytes || size < chunkSize || size > kLargestState) return false;
    const unsigned char* rest = bytes + chunkSize;
    const std::size_t left = size - chunkSize;
    bool bypass = false;
    parts = {};
    if (left == 0) return true;
    if (ReadTail(rest, left, bypass)) {
        parts.tail = kTailSize;
        return true;
    }
    const std::size_t tag = left < sizeof cabinet::kRecordTag ? left : sizeof cabinet::kRecordTag;
    if (std::memcmp(rest, cabinet::kRecordTag, tag) != 0) return false;
    constexpr std::size_t kFraming = cabinet::kRecordHeaderSize + cabinet::kRecordCrcSize;
    if (left >= kFraming) {
        const std::size_t payload = std::size_t{rest[8]} | std::size_t{rest[9]} << 8 | std::size_t{rest[10]} << 16 |
                                    std::size_t{rest[11]} << 24;
        if (payload <= left - kFraming) {
            const std::size_t whole = kFraming + payload;
            if (whole == left || (left - whole == kTailSize && ReadTail(rest + whole, kTailSize, bypass))) {
                parts.record = whole;
                parts.tail = left - whole;
                return true;
            }
        }
    }
    const bool tailed = left > kTailSize && ReadTail(rest + left - kTailSize, kTailSize, bypass);
    parts.tail = tailed ? kTailSize : 0;
    parts.record = left - parts.tail;
    return true;
}

}  // namespace saved_state
