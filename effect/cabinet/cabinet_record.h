// The cabinet record: what follows the preamp's 260-byte chunk in a saved
// state or a preset, carrying the player's own impulse response so that a
// session or a preset plays the same cabinet with the IR file gone.
//
// Layout (all integers little-endian):
//   0   4 bytes  tag "CabR"
//   4   u32      version (1)
//   8   u32      payload size P
//   12  P bytes  payload
//   12+P u32     CRC-32 (the zip polynomial) of the 12 + P bytes before it
// Version 1 payload: empty for "no user IR"; otherwise
//   u32 name length N, N bytes of UTF-8 name (N <= kRecordMaxNameBytes),
//   f64 sample rate (8..768 kHz), u32 channels (1 or 2), u32 frames
//   (1..2 s at the rate), then frames * channels 32-bit floats, the left
//   channel's frames first, then the right's.
// The record is checked whole: any fault refuses all of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/cabinet/user_impulse.h"

namespace cabinet {

inline constexpr unsigned char kRecordTag[4] = {'C', 'a', 'b', 'R'};
inline constexpr std::uint32_t kRecordVersion = 1;
inline constexpr std::size_t kRecordHeaderSize = 12, kRecordCrcSize = 4;
inline constexpr std::size_t kRecordMaxNameBytes = 1024;
// The largest record: the longest name and 2 s of stereo at 768 kHz.
inline constexpr std::size_t kRecordLargestSize =
    kRecordHeaderSize + 4 + kRecordMaxNameBytes + 16 + std::size_t{2} * 1536000 * 4 + kRecordCrcSize;

// What follows the 260-byte chunk in a state or a preset.
struct CabinetRecord {
    std::shared_ptr<const UserImpulse> user;  // null: the record says "no user IR"
};

// The record's bytes, header to CRC. A name longer than kRecordMaxNameBytes
// is cut there (at a character boundary).
std::vector<unsigned char> EncodeCabinetRecord(const CabinetRecord& record);

enum class RecordRead {
    kAbsent,   // the bytes do not begin with a record (none, or another tail)
    kOk,       // `out` and `used` are set
    kDamaged,  // a record that does not check out (or a newer version): `reason` says why
};

// Reads the record at the start of `bytes` (the bytes after the chunk; other
// tails may follow the record). On kOk, `out` holds the record and `used`
// its size; otherwise both are left as they were. Never reads past `size`,
// never allocates more than the checked sizes call for.
RecordRead ReadCabinetRecord(const unsigned char* bytes, std::size_t size, CabinetRecord& out, std::size_t& used,
                             std::string& reason);

// CRC-32 (reflected, polynomial 0xEDB88320, as zip and PNG use) of `size`
// bytes, continuing from `crc` (0 to start).
std::uint32_t Crc32(const unsigned char* bytes, std::size_t size, std::uint32_t crc = 0);

}  // namespace cabinet
