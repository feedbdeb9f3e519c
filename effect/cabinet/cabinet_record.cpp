/*
 * Turns a user impulse response into a self-checking run of bytes and back. Writing lays down a
 * header with a zero size, appends the payload, patches the size in and closes with the CRC.
 * Reading settles the tag, the overall size, the CRC and the version, in that order, before the
 * payload is parsed. The parser fills a fresh impulse, which reaches the caller's record only once
 * every check has passed.
 */
#include "effect/cabinet/cabinet_record.h"

#include <array>
#include <cmath>
#include <cstring>

#include "effect/cabinet/ir_file.h"
#include "effect/cabinet/resample.h"

namespace cabinet {
namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // Eight bit steps per index: 128 shifts down to 1 in seven, and the eighth gives
        // 0xEDB88320, so that is entry 128.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

void PutU32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutU64(std::vector<unsigned char>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
std::uint32_t GetU32(const unsigned char* p) {
    // Each byte is widened before its shift, since a plain byte promotes to int and 0x80 << 24
    // would not fit one. Bytes 01 02 00 00 give 513.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint64_t GetU64(const unsigned char* p) { return GetU32(p) | std::uint64_t{GetU32(p + 4)} << 32; }

void PutSamples(std::vector<unsigned char>& out, const std::vector<float>& samples) {
    for (float s : samples) {
        std::uint32_t bits;
        // Copies the bit pattern, so the sample comes back exactly, whatever the machine's byte
        // order.
        std::memcpy(&bits, &s, sizeof bits);
        PutU32(out, bits);
    }
}

// The longest response a record may hold at a rate: what the file reader keeps.
std::size_t MaxFrames(double rate) { return static_cast<std::size_t>(kImpulseMaxSeconds * rate); }

// The length of `name` cut to at most `limit` bytes without splitting a
// UTF-8 sequence.
std::size_t CutName(const std::string& name, std::size_t limit) {
    if (name.size() <= limit) return name.size();
    // name[n] is the first byte dropped; while it is a continuation byte, the cut moves back to
    // the start of its character. With a limit of 4, "abc" plus a two-byte letter is cut to 3.
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return n;
}

RecordRead Refuse(std::string& reason, const char* why) {
    reason = why;
    return RecordRead::kDamaged;
}

// Reads a version 1 payload into `ir` (null for an empty payload).
RecordRead ReadPayload(const unsigned char* p, std::size_t size, std::shared_ptr<const UserImpulse>& ir,
                       std::string& reason) {
    if (size == 0) {
        ir = nullptr;
        return RecordRead::kOk;
    }
    if (size < 4) return Refuse(reason, "The saved cabinet is cut short.");
    const std::uint32_t name_size = GetU32(p);
    if (name_size > kRecordMaxNameBytes) return Refuse(reason, "The saved cabinet's name is too long.");
    // The 16 bytes are the rate (8), channels (4) and frames (4). size is at least 4 here, so the
    // subtraction cannot wrap.
    if (size - 4 < std::size_t{name_size} + 16) return Refuse(reason, "The saved cabinet is cut short.");
    const unsigned char* at = p + 4 + name_size;
    const std::uint64_t rate_bits = GetU64(at);
    double rate;
    std::memcpy(&rate, &rate_bits, sizeof rate);
    const std::uint32_t channels = GetU32(at + 8), frames = GetU32(at + 12);
    at += 16;
    // Written as a negated range so that a NaN rate is refused too. It must come before MaxFrames,
    // which converts the rate to an integer.
    if (!(rate >= kLowestRate && rate <= kHighestRate))
        return Refuse(reason, "The saved cabinet's sample rate is outside 8 to 768 kHz.");
    if (channels != 1 && channels != 2) return Refuse(reason, "The saved cabinet has neither one nor two channels.");
    if (frames == 0) return Refuse(reason, "The saved cabinet holds no samples.");
    if (frames > MaxFrames(rate)) return Refuse(reason, "The saved cabinet is longer than 2 seconds.");
    const std::size_t samples = std::size_t{frames} * channels;
    // An exact match is required, so spare bytes are refused as well as missing ones. It also
    // proves the samples are present before any memory is sized from frames.
    if (size - 4 - name_size - 16 != samples * 4) return Refuse(reason, "The saved cabinet's size does not add up.");

    auto out = std::make_shared<UserImpulse>();
    out->name.assign(reinterpret_cast<const char*>(p + 4), name_size);
    out->sample_rate = rate;
    bool heard = false;
    // at is shared between calls, so the second call carries on where the left channel ended and
    // reads the right.
    auto read = [&](std::vector<float>& into) {
        into.resize(frames);
        for (std::size_t i = 0; i < frames; ++i, at += 4) {
            const std::uint32_t bits = GetU32(at);
            std::memcpy(&into[i], &bits, sizeof bits);
            if (!std::isfinite(into[i])) return false;
            // Negative zero compares equal to 0.0f, so it counts as silence too.
            heard = heard || into[i] != 0.0f;
        }
        return true;
    };
    if (!read(out->left) || (channels == 2 && !read(out->right)))
        return Refuse(reason, "The saved cabinet holds samples that are not numbers.");
    if (!heard) return Refuse(reason, "The saved cabinet is silent.");
    ir = std::move(out);
    return RecordRead::kOk;
}

}  // namespace

std::uint32_t Crc32(const unsigned char* bytes, std::size_t size, std::uint32_t crc) {
    // Inverting on entry undoes the inversion on return, which lets a result be passed back in as
    // crc to continue over the next bytes.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::vector<unsigned char> EncodeCabinetRecord(const CabinetRecord& record) {
    std::vector<unsigned char> out(kRecordTag, kRecordTag + sizeof kRecordTag);
    PutU32(out, kRecordVersion);
    PutU32(out, 0);  // the payload size, filled in below
    if (const UserImpulse* ir = record.user.get()) {
        const std::size_t name_size = CutName(ir->name, kRecordMaxNameBytes);
        // The record has one frame count for both channels, so a right channel of another length
        // is left out and the record is written as mono.
        const bool stereo = ir->Stereo() && ir->right.size() == ir->left.size();
        out.reserve(kRecordHeaderSize + 4 + name_size + 16 + ir->left.size() * (stereo ? 8 : 4) + kRecordCrcSize);
        PutU32(out, static_cast<std::uint32_t>(name_size));
        out.insert(out.end(), ir->name.begin(), ir->name.begin() + static_cast<std::ptrdiff_t>(name_size));
        std::uint64_t rate_bits;
        std::memcpy(&rate_bits, &ir->sample_rate, sizeof rate_bits);
        PutU64(out, rate_bits);
        PutU32(out, stereo ? 2 : 1);
        PutU32(out, static_cast<std::uint32_t>(ir->left.size()));
        PutSamples(out, ir->left);
        if (stereo) PutSamples(out, ir->right);
    }
    const std::uint32_t payload = static_cast<std::uint32_t>(out.size() - kRecordHeaderSize);
    // Must precede the CRC, which covers these header bytes. With no user impulse the payload is 0
    // and the whole record is 16 bytes.
    for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<unsigned char>(payload >> (8 * i));
    PutU32(out, Crc32(out.data(), out.size()));
    return out;
}

RecordRead ReadCabinetRecord(const unsigned char* bytes, std::size_t size, CabinetRecord& out, std::size_t& used,
                             std::string& reason) {
    if (!bytes || size == 0) return RecordRead::kAbsent;
    // Fewer than four bytes are compared as far as they go: "Ca" alone counts as a record cut
    // short, while "Cx" is no record at all.
    const std::size_t tag_bytes = size < sizeof kRecordTag ? size : sizeof kRecordTag;
    if (std::memcmp(bytes, kRecordTag, tag_bytes) != 0) return RecordRead::kAbsent;
    if (size < kRecordHeaderSize + kRecordCrcSize) return Refuse(reason, "The saved cabinet is cut short.");
    const std::uint32_t version = GetU32(bytes + 4), payload = GetU32(bytes + 8);
    // The check above keeps this subtraction from wrapping, and passing here keeps the CRC read
    // below inside the buffer.
    if (payload > size - kRecordHeaderSize - kRecordCrcSize) return Refuse(reason, "The saved cabinet is cut short.");
    const std::size_t whole = kRecordHeaderSize + payload;
    if (Crc32(bytes, whole) != GetU32(bytes + whole)) return Refuse(reason, "The saved cabinet is damaged (its check fails).");
    // Tested after the CRC, so a corrupted version field is reported as damage and not as a newer
    // version.
    if (version > kRecordVersion)
        return Refuse(reason, "The saved cabinet was written by a newer version of Brumhold; update to load it.");
    if (version != kRecordVersion) return Refuse(reason, "The saved cabinet has an unknown version.");
    std::shared_ptr<const UserImpulse> ir;
    const RecordRead read = ReadPayload(bytes + kRecordHeaderSize, payload, ir, reason);
    if (read != RecordRead::kOk) return read;
    // out and used are first touched here, after the last check that can fail.
    out.user = std::move(ir);
    used = whole + kRecordCrcSize;
    return RecordRead::kOk;
}

}  // namespace cabinet
