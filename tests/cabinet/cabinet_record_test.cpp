// The cabinet record a state or preset carries after its chunk: the user IR
// comes back sample for sample, and a record with any fault is refused whole
// with its reason, leaving the reader's record as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "effect/cabinet/cabinet_record.h"

namespace {

using Bytes = std::vector<unsigned char>;
using cabinet::CabinetRecord;
using cabinet::RecordRead;

// Each sample is finite and nonzero, so the checks for silence and for non-numbers cannot trip by
// accident. The channels differ at each frame, e.g. frame 1 holds 0.25 left and -0.125 right, so a
// swap would show. A mono impulse leaves right empty.
std::shared_ptr<const cabinet::UserImpulse> Impulse(double rate, std::size_t frames, bool stereo,
                                                    std::string name = "room.wav") {
    auto ir = std::make_shared<cabinet::UserImpulse>();
    ir->name = std::move(name);
    ir->sample_rate = rate;
    for (std::size_t i = 0; i < frames; ++i) {
        ir->left.push_back(i == 0 ? 1.0f : 0.5f / static_cast<float>(i + 1));
        if (stereo) ir->right.push_back(i == 0 ? -0.75f : -0.25f / static_cast<float>(i + 1));
    }
    return ir;
}

// Overwrites four bytes in place, low byte first, e.g. 65 becomes 41 00 00 00 in hex. The vector
// does not grow, so at + 4 must not pass its end.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
// The CRC written afresh, so a fault inside the payload reaches the checks past it.
void Reseal(Bytes& b) {
    // The old CRC comes off first because the sum covers everything before it, tag and header
    // included. The record must hold at least four bytes, or the size would wrap around.
    b.resize(b.size() - 4);
    const std::uint32_t crc = cabinet::Crc32(b.data(), b.size());
    b.resize(b.size() + 4);
    PutU32(b, b.size() - 4, crc);
}

RecordRead Read(const Bytes& b, CabinetRecord& out, std::size_t& used, std::string& reason) {
    return cabinet::ReadCabinetRecord(b.data(), b.size(), out, used, reason);
}

TEST(CabinetRecord, Crc32IsTheZipCheck) {
    // These nine digits are the customary check input for CRC-32. The length is given as 9 so that
    // the closing null is not summed.
    const char* text = "123456789";
    EXPECT_EQ(cabinet::Crc32(reinterpret_cast<const unsigned char*>(text), 9), 0xCBF43926u);
}

TEST(CabinetRecord, UserImpulseComesBackExactlyWithWhatFollowsLeftAlone) {
    auto odd = std::make_shared<cabinet::UserImpulse>(*Impulse(44100.0, 3, true, "Kabinett \xC3\xBC.aif"));
    auto& odd_left = const_cast<std::vector<float>&>(odd->left);
    odd_left[1] = -0.0f;
    odd_left[2] = std::numeric_limits<float>::denorm_min();
    // The longest cases last exactly two seconds, 8000 x 2 = 16000 frames and 768000 x 2 =
    // 1536000, so the limits themselves must still be accepted.
    const struct {
        const char* what;
        std::shared_ptr<const cabinet::UserImpulse> ir;
    } cases[] = {
        {"none", nullptr},
        {"mono", Impulse(48000.0, 1000, false)},
        {"stereo, a name in UTF-8, minus zero and a denormal", odd},
        {"lowest rate, longest", Impulse(8000.0, 16000, false)},
        {"highest rate, longest, stereo", Impulse(768000.0, 1536000, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = cabinet::EncodeCabinetRecord({c.ir});
        const std::size_t size = bytes.size();
        // Foreign bytes follow the record, so a reader that claimed the whole buffer would report
        // eight bytes too many in used.
        bytes.insert(bytes.end(), {'B', 'y', 'p', 's', 1, 0, 0, 0});
        // The record starts out holding an impulse, so the "none" case also proves that a good
        // record without one clears what was there.
        CabinetRecord out{Impulse(96000.0, 5, false)};
        std::size_t used = 0;
        std::string reason;
        ASSERT_EQ(Read(bytes, out, used, reason), RecordRead::kOk) << reason;
        EXPECT_EQ(used, size);
        if (!c.ir) {
            EXPECT_EQ(out.user, nullptr);
            EXPECT_EQ(size, cabinet::kRecordHeaderSize + cabinet::kRecordCrcSize);
            continue;
        }
        ASSERT_NE(out.user, nullptr);
        EXPECT_EQ(out.user->name, c.ir->name);
        EXPECT_EQ(out.user->sample_rate, c.ir->sample_rate);
        ASSERT_EQ(out.user->left.size(), c.ir->left.size());
        ASSERT_EQ(out.user->right.size(), c.ir->right.size());
        // Compared as bytes because == takes minus zero for zero and would miss a lost sign.
        EXPECT_EQ(std::memcmp(out.user->left.data(), c.ir->left.data(), c.ir->left.size() * 4), 0);
        if (!c.ir->right.empty()) {
            EXPECT_EQ(std::memcmp(out.user->right.data(), c.ir->right.data(), c.ir->right.size() * 4), 0);
        }
    }
}

// Bytes that do not start like a record are absent, not damaged, and used keeps the 7 it came
// with. The first bytes of a real tag are another matter: the fault table below expects three of
// them to be damaged.
TEST(CabinetRecord, OtherBytesAreNoRecord) {
    const Bytes cases[] = {{}, {'B', 'y', 'p', 's', 0, 0, 0, 0}, {'C', 'a', 'b', 'X'}, {'x'}};
    for (const Bytes& b : cases) {
        CabinetRecord out;
        std::size_t used = 7;
        std::string reason;
        EXPECT_EQ(Read(b, out, used, reason), RecordRead::kAbsent);
        EXPECT_EQ(used, 7u);
    }
}

TEST(CabinetRecord, AnyFaultRefusesTheWholeRecordWithItsReason) {
    // With 64 frames the samples fill bytes 34 to 289 and the CRC bytes 290 to 293. The two-letter
    // name fixes these offsets; another length would shift all that follows it.
    const Bytes mono = cabinet::EncodeCabinetRecord({Impulse(48000.0, 64, false, "ab")});
    // Offsets in the mono record: name length at 12, name at 16, rate at 18,
    // channels at 26, frames at 30, samples from 34.
    auto rate = [](double r) {
        // The rate is captured by value because the fault runs after this call has returned. It is
        // copied bytewise since offset 18 is not aligned for a double.
        return [r](Bytes& b) {
            std::memcpy(&b[18], &r, 8);
            Reseal(b);
        };
    };
    auto u32 = [](std::size_t at, std::uint32_t v) {
        return [at, v](Bytes& b) {
            PutU32(b, at, v);
            Reseal(b);
        };
    };
    // Faults without a reseal must be caught by the CRC or the size checks; resealed ones carry a
    // valid CRC, so only the check of the field itself can refuse them. Offset 38 is the second
    // sample and 34 + 63 * 4 = 286 the last, so the scan for non-numbers has to reach the end.
    const struct {
        const char* what;
        std::function<void(Bytes&)> fault;
        const char* reason_has;
    } cases[] = {
        {"a flipped sample byte", [](Bytes& b) { b[40] ^= 0x10; }, "check fails"},
        {"a flipped CRC byte", [](Bytes& b) { b.back() ^= 1; }, "check fails"},
        {"cut by one byte", [](Bytes& b) { b.pop_back(); }, "cut short"},
        {"cut inside the header", [](Bytes& b) { b.resize(6); }, "cut short"},
        {"a tag cut short", [](Bytes& b) { b.resize(3); }, "cut short"},
        {"a payload size past the end", [](Bytes& b) { PutU32(b, 8, 0xFFFFFFF0u); }, "cut short"},
        {"a newer version", u32(4, 2), "newer version"},
        {"version 0", u32(4, 0), "unknown version"},
        {"a name past the payload", u32(12, 900), "cut short"},
        {"a name over the limit", u32(12, 5000), "name is too long"},
        {"rate below 8 kHz", rate(7999.0), "outside 8 to 768 kHz"},
        {"rate above 768 kHz", rate(768001.0), "outside 8 to 768 kHz"},
        {"rate not a number", rate(std::nan("")), "outside 8 to 768 kHz"},
        {"no channels", u32(26, 0), "neither one nor two"},
        {"three channels", u32(26, 3), "neither one nor two"},
        {"stereo with mono's samples", u32(26, 2), "does not add up"},
        {"no frames", u32(30, 0), "no samples"},
        {"more frames than the samples", u32(30, 65), "does not add up"},
        {"fewer frames than the samples", u32(30, 63), "does not add up"},
        {"more than 2 s at the rate", [](Bytes& b) {
             // At 8000 Hz two seconds are 16000 frames, so 16001 is one too many. The record still
             // holds only 64 samples, so the length limit must be judged before the sample count
             // for this reason to come out.
             const double r = 8000.0;
             std::memcpy(&b[18], &r, 8);
             PutU32(b, 30, 16001);
             Reseal(b);
         }, "longer than 2 seconds"},
        {"an infinite sample", [](Bytes& b) { PutU32(b, 38, 0x7F800000u); Reseal(b); }, "not numbers"},
        {"a NaN sample", [](Bytes& b) { PutU32(b, 34 + 63 * 4, 0x7FC00000u); Reseal(b); }, "not numbers"},
        {"all silent", [](Bytes& b) {
             for (std::size_t at = 34; at < b.size() - 4; ++at) b[at] = 0;
             Reseal(b);
         }, "silent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = mono;
        c.fault(b);
        // Comparing out.user with this pointer shows that the very same object is still held, not
        // merely an equal one.
        const auto kept = Impulse(96000.0, 5, false);
        CabinetRecord out{kept};
        std::size_t used = 7;
        std::string reason;
        EXPECT_EQ(Read(b, out, used, reason), RecordRead::kDamaged);
        EXPECT_NE(reason.find(c.reason_has), std::string::npos) << reason;
        EXPECT_EQ(out.user, kept);
        EXPECT_EQ(used, 7u);
    }
}

TEST(CabinetRecord, EveryCutAndEveryFlippedByteIsRefused) {
    const Bytes whole = cabinet::EncodeCabinetRecord({Impulse(44100.0, 16, true)});
    // Starts at 1 because an empty buffer is absent, not damaged.
    for (std::size_t size = 1; size < whole.size(); ++size) {
        CabinetRecord out;
        std::size_t used = 0;
        std::string reason;
        EXPECT_EQ(cabinet::ReadCabinetRecord(whole.data(), size, out, used, reason), RecordRead::kDamaged) << size;
    }
    // Starts past the four tag bytes: a changed tag makes the bytes no record at all, which is a
    // different result. The CRC is not rewritten here.
    for (std::size_t at = 4; at < whole.size(); ++at) {
        Bytes b = whole;
        b[at] ^= 0x01;
        CabinetRecord out;
        std::size_t used = 0;
        std::string reason;
        EXPECT_EQ(Read(b, out, used, reason), RecordRead::kDamaged) << at;
    }
}

// The encoder has to shorten the name, since the reader refuses one over the limit. The first byte
// of the two-byte character would just fit and the second would not, so the whole character goes
// and the name ends one byte below the limit.
TEST(CabinetRecord, OverlongNameIsCutAtACharacterBoundary) {
    std::string name(cabinet::kRecordMaxNameBytes - 1, 'a');
    name += "\xC3\xBC.wav";  // a two-byte character across the limit
    CabinetRecord out;
    std::size_t used = 0;
    std::string reason;
    ASSERT_EQ(Read(cabinet::EncodeCabinetRecord({Impulse(48000.0, 4, false, name)}), out, used, reason),
              RecordRead::kOk)
        << reason;
    EXPECT_EQ(out.user->name, std::string(cabinet::kRecordMaxNameBytes - 1, 'a'));
}

}  // namespace
