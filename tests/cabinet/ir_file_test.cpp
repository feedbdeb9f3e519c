// Impulse-response files as players bring them, built here byte by byte:
// each loads with its exact samples and notes, or is refused with its reason
// and leaves the caller's impulse response as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "effect/cabinet/ir_file.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The two vectors must be distinct, since inserting a vector's own range into itself is undefined.
void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }
// Takes exactly four characters and leaves out the terminator, so shorter tags carry their space,
// as "fmt " does.
Bytes Tag(const char* four) { return Bytes(four, four + 4); }
// Lowest byte first: Le(0x1234, 2) gives 34 12. Bits above the asked width are dropped, which lets
// a negative int passed in keep its two's complement low bytes. The width may be 8 at most, as a
// shift by 64 is undefined.
Bytes Le(std::uint64_t value, int bytes) {
    Bytes out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    return out;
}
// Highest byte first, for the AIFF side: Be(0x1234, 2) gives 12 34.
Bytes Be(std::uint64_t value, int bytes) {
    Bytes out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) Append(out, part);
    return out;
}

// A chunk with its size as given (the body's by default) and its pad byte.
Bytes Chunk(const char* tag, const Bytes& body, bool big_endian = false, std::int64_t size = -1) {
    // A negative size means "use the body's"; a size of zero or more is written as it stands, so a
    // header can promise more bytes than follow.
    const std::uint64_t declared = size < 0 ? body.size() : static_cast<std::uint64_t>(size);
    Bytes out = Cat({Tag(tag), big_endian ? Be(declared, 4) : Le(declared, 4), body});
    // The pad byte is not counted in the declared size: the three-byte LIST body declares 3 and
    // takes 4 bytes. With a size given by hand no pad is added, so the bytes end where the body
    // does, as in a file cut short.
    if (body.size() % 2 && size < 0) out.push_back(0);
    return out;
}

// The RIFF size counts the WAVE tag and the chunks but not the first eight bytes, hence the 4
// added. A size given by hand replaces it without changing what follows.
Bytes Wave(const Bytes& chunks, std::int64_t riff_size = -1) {
    return Cat({Tag("RIFF"), Le(riff_size < 0 ? chunks.size() + 4 : static_cast<std::uint64_t>(riff_size), 4),
                Tag("WAVE"), chunks});
}

// The 16-byte fmt body; `extra` follows it (cbSize and the extensible part).
Bytes Fmt(int code, int channels, std::uint32_t rate, int bits, const Bytes& extra = {}) {
    // Bytes per frame, with the bits rounded up to whole bytes: 24-bit stereo gives 2 * 3 = 6, and
    // the 4-bit ADPCM case gives 1.
    const int block = channels * ((bits + 7) / 8);
    return Chunk("fmt ", Cat({Le(code, 2), Le(channels, 2), Le(rate, 4), Le(rate * block, 4), Le(block, 2),
                              Le(bits, 2), extra}));
}

// The leading 22 counts the bytes after it: 2 for the valid bits, 4 for the channel mask, 2 for
// sub_format and 14 for the constant tail. With its own two bytes that makes 24, which brings the
// 16-byte fmt body to 40.
Bytes Extensible(int valid_bits, int sub_format) {
    return Cat({Le(22, 2), Le(valid_bits, 2), Le(0x3, 4), Le(sub_format, 2),
                Bytes{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}});
}

Bytes Int16(std::initializer_list<int> samples, bool big_endian = false) {
    Bytes out;
    // The cast wraps a negative sample to its two's complement pattern: -32768 becomes 0x8000,
    // stored as 00 80 little-endian or 80 00 big-endian.
    for (int s : samples) Append(out, big_endian ? Be(static_cast<std::uint16_t>(s), 2) : Le(static_cast<std::uint16_t>(s), 2));
    return out;
}
Bytes Int24(std::initializer_list<int> samples, bool big_endian = false) {
    Bytes out;
    // The mask keeps the low 24 bits of the two's complement value: -2 becomes 0xFFFFFE, stored
    // little-endian as FE FF FF.
    for (int s : samples) Append(out, big_endian ? Be(static_cast<std::uint32_t>(s) & 0xFFFFFF, 3)
                                                 : Le(static_cast<std::uint32_t>(s) & 0xFFFFFF, 3));
    return out;
}
Bytes Float32(std::initializer_list<float> samples, bool big_endian = false) {
    Bytes out;
    for (float s : samples) {
        std::uint32_t bits;
        // Copies the bit pattern rather than converting the value, so NaN and infinity reach the
        // file as they are.
        std::memcpy(&bits, &s, 4);
        Append(out, big_endian ? Be(bits, 4) : Le(bits, 4));
    }
    return out;
}
Bytes Float64(std::initializer_list<double> samples) {
    Bytes out;
    for (double s : samples) {
        std::uint64_t bits;
        std::memcpy(&bits, &s, 8);
        Append(out, Le(bits, 8));
    }
    return out;
}

// The 80-bit extended float of a rate with at most 64 significant bits.
Bytes Extended(double rate) {
    int exponent = 0;
    const double fraction = std::frexp(rate, &exponent);  // rate = fraction * 2^exponent, fraction in [0.5, 1)
    // The format stores its leading 1 bit explicitly, so the fraction in [0.5, 1) scaled by 2^64
    // fills the significand from the top bit. 44100 is 0xAC44, which gives 0xAC44000000000000.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    // The stored exponent belongs to a significand in [1, 2), one less than frexp's, plus the
    // bias: 44100 has 16 from frexp, so 16 - 1 + 16383 = 16398. The sign bit stays clear, so the
    // rate must not be negative. For 0 Hz the significand is zero, which makes the value zero
    // whatever the exponent.
    return Cat({Be(static_cast<std::uint64_t>(exponent - 1 + 16383), 2), Be(significand, 8)});
}

Bytes Aiff(int channels, std::uint32_t frames, int bits, double rate, const Bytes& sound, const char* compression = nullptr,
           std::uint32_t offset = 0) {
    // 18 bytes: channels, frames, bits and the ten-byte rate. The frame count is the caller's and
    // is not checked against the sound, which is how a case can declare 3 frames and carry 2.
    Bytes comm = Cat({Be(channels, 2), Be(frames, 4), Be(bits, 2), Extended(rate)});
    if (compression) Append(comm, Cat({Tag(compression), Bytes{0}}));  // an empty name
    // The filler between the SSND header and the sound is not zero, so a reader that ignored the
    // offset would return wrong samples instead of passing by luck.
    const Bytes ssnd = Cat({Be(offset, 4), Be(0, 4), Bytes(offset, 0xEE), sound});
    const Bytes chunks = Cat({Chunk("COMM", comm, true), Chunk("SSND", ssnd, true)});
    return Cat({Tag("FORM"), Be(chunks.size() + 4, 4), Tag(compression ? "AIFC" : "AIFF"), chunks});
}

// Full scale for 16, 24 and 32 bits. These are powers of two, so the divisions in the table are
// exact in a double and the samples can be compared with plain equality.
constexpr double k15 = 32768.0, k23 = 8388608.0, k31 = 2147483648.0;

// One row of the table. The rate, samples and notes count when refusal is null; an empty right
// also says that the file must load as mono.
struct FileCase {
    const char* name;
    Bytes bytes;
    const char* refusal;  // null: it loads
    double rate = 0;
    std::vector<double> left = {}, right = {};
    std::vector<std::string> notes = {};
};

std::vector<FileCase> Cases() {
    // Four bytes a frame, which sets the counts in the cut cases: five samples are 10 bytes, so
    // two whole frames load and the last two bytes are dropped, while a single sample is half a
    // frame and gives 0 frames.
    const Bytes stereo16 = Fmt(1, 2, 44100, 16);
    // Integer samples are expected as value over full scale. In the 24-in-32 case 0x40000055 loses
    // its low byte and becomes 0x40000000 / 2^31 = 0.5. Eight-bit samples are unsigned around 128,
    // so 192 gives 64 / 128 = 0.5. Float samples keep their value beyond 1, as 1.5 shows.
    return {
        {"a fact chunk before the data", Wave(Cat({Fmt(1, 1, 48000, 16), Chunk("fact", Le(3, 4)),
                                                   Chunk("data", Int16({16384, -32768, 1}))})),
         nullptr, 48000, {0.5, -1, 1 / k15}},
        {"an 18-byte fmt chunk, 24-bit stereo",
         Wave(Cat({Fmt(1, 2, 44100, 24, Le(0, 2)), Chunk("data", Int24({0x7FFFFF, -0x800000, 0x000001, -2}))})),
         nullptr, 44100, {0x7FFFFF / k23, 1 / k23}, {-1, -2 / k23}},
        {"a 40-byte fmt chunk: 24 valid bits in 32, the low byte dropped",
         Wave(Cat({Fmt(0xFFFE, 1, 96000, 32, Extensible(24, 1)), Chunk("data", Cat({Le(0x40000055, 4), Le(0xC00000FF, 4)}))})),
         nullptr, 96000, {0.5, -0.5}},
        {"the extensible header with float samples",
         Wave(Cat({Fmt(0xFFFE, 2, 48000, 32, Extensible(32, 3)), Chunk("data", Float32({0.25f, -0.75f, 1.5f, 0}))})),
         nullptr, 48000, {0.25, 1.5}, {-0.75, 0}},
        {"the data chunk before the fmt chunk, 8-bit",
         Wave(Cat({Chunk("data", Bytes{192, 0, 128, 255}), Fmt(1, 1, 22050, 8)})),
         nullptr, 22050, {0.5, -1, 0, 127 / 128.0}},
        {"an odd-sized LIST chunk and its pad byte, 32-bit",
         Wave(Cat({Fmt(1, 1, 44100, 32), Chunk("LIST", Bytes{'a', 'b', 'c'}),
                   Chunk("data", Cat({Le(0x40000000, 4), Le(0x80000000, 4), Le(1, 4)}))})),
         nullptr, 44100, {0.5, -1, 1 / k31}},
        {"a one-sample impulse response", Wave(Cat({Fmt(3, 1, 48000, 64), Chunk("data", Float64({0.125}))})),
         nullptr, 48000, {0.125}},
        {"a silent impulse response", Wave(Cat({stereo16, Chunk("data", Int16({0, 0, 0, 0}))})),
         "the impulse response is silent"},
        {"six channels", Wave(Cat({Fmt(1, 6, 48000, 16), Chunk("data", Int16({1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6}))})),
         nullptr, 48000, {1 / k15, -1 / k15}, {2 / k15, -2 / k15}, {"6 channels: the first two are used"}},
        {"384 kHz", Wave(Cat({Fmt(1, 1, 384000, 16), Chunk("data", Int16({-16384}))})), nullptr, 384000, {-0.5}},
        {"a truncated data chunk: its whole frames",
         Wave(Cat({stereo16, Chunk("data", Int16({100, 200, 300, 400, 500}), false, 16)})),
         nullptr, 44100, {100 / k15, 300 / k15}, {200 / k15, 400 / k15}, {"the data chunk is cut short after 2 frames"}},
        {"a data chunk cut before its first frame", Wave(Cat({stereo16, Chunk("data", Int16({100}), false, 8)})),
         "the data chunk is cut short after 0 frames"},
        {"a huge declared size", Wave(Cat({stereo16, Chunk("data", Int16({8, 9}), false, 0xFFFFFFF0)}), 0xFFFFFFFF),
         nullptr, 44100, {8 / k15}, {9 / k15}, {"the data chunk is cut short after 1 frame"}},
        {"a RIFF size shorter than the chunks", Wave(Cat({stereo16, Chunk("data", Int16({8, 9}))}), 4),
         nullptr, 44100, {8 / k15}, {9 / k15}},
        {"no frames", Wave(Cat({stereo16, Chunk("data", {})})), "the file holds no audio frames"},
        {"ADPCM", Wave(Cat({Fmt(2, 1, 44100, 4), Chunk("data", Bytes{1, 2})})), "unsupported sample format: 4-bit ADPCM"},
        {"a NaN", Wave(Cat({Fmt(3, 1, 44100, 32), Chunk("data", Float32({0.5f, std::numeric_limits<float>::quiet_NaN()}))})),
         "the file holds samples that are not numbers"},
        {"an infinity", Wave(Cat({Fmt(3, 1, 44100, 64), Chunk("data", Float64({std::numeric_limits<double>::infinity()}))})),
         "the file holds samples that are not numbers"},
        {"a rate below 8 kHz", Wave(Cat({Fmt(1, 1, 7999, 16), Chunk("data", Int16({1}))})),
         "unsupported sample rate: 7999 Hz (8 kHz to 768 kHz load)"},
        {"a rate above 768 kHz", Wave(Cat({Fmt(1, 1, 768001, 16), Chunk("data", Int16({1}))})),
         "unsupported sample rate: 768001 Hz (8 kHz to 768 kHz load)"},
        {"no fmt chunk", Wave(Chunk("data", Int16({1}))), "the WAV file has no fmt chunk"},
        {"RF64", Cat({Tag("RF64"), Le(0xFFFFFFFF, 4), Tag("WAVE"), Chunk("ds64", Bytes(28, 0))}),
         "RF64 files are not supported: save the impulse response as a plain WAV file"},
        {"AIFF 16-bit stereo", Aiff(2, 2, 16, 44100, Int16({16384, -16384, -32768, 32767}, true)),
         nullptr, 44100, {0.5, -1}, {-0.5, 32767 / k15}},
        {"AIFF 24-bit past an SSND offset", Aiff(1, 2, 24, 48000, Int24({0x400000, -1}, true), nullptr, 4),
         nullptr, 48000, {0.5, -1 / k23}},
        {"AIFF at a fractional rate", Aiff(1, 1, 16, 11025.5, Int16({4096}, true)), nullptr, 11025.5, {0.125}},
        {"AIFF with fewer frames than COMM declares", Aiff(1, 3, 16, 44100, Int16({4096, 8192}, true)),
         nullptr, 44100, {0.125, 0.25}, {}, {"the data chunk is cut short after 2 frames"}},
        {"AIFF-C sowt", Aiff(1, 2, 16, 44100, Int16({16384, -32768}), "sowt"), nullptr, 44100, {0.5, -1}},
        {"AIFF-C fl32", Aiff(2, 1, 32, 96000, Float32({-0.125f, 0.75f}, true), "fl32"), nullptr, 96000, {-0.125}, {0.75}},
        {"AIFF-C mu-law", Aiff(1, 1, 16, 44100, Bytes{1, 2}, "ulaw"), "unsupported AIFF-C compression: ulaw"},
        {"AIFF at 0 Hz", Aiff(1, 1, 16, 0, Int16({1}, true)), "unsupported sample rate: 0 Hz (8 kHz to 768 kHz load)"},
        {"garbage", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 1, 224}, "not a WAV or AIFF file"},
        {"a bare RIFF header", Bytes{'R', 'I', 'F', 'F'}, "not a WAV or AIFF file"},
        {"an empty file", {}, "the file is empty"},
    };
}

TEST(ImpulseFile, EachOddFileLoadsItsExactSamplesOrIsRefusedWithItsReason) {
    for (const FileCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ImpulseAudio audio;
        // Marker values that no row expects, so a refusal that wrote to the result shows up, and
        // so does a load that added to the old samples instead of replacing them.
        audio.sample_rate = 1;
        audio.left = {7};
        std::string reason;
        const bool loaded = ReadImpulse(c.bytes.data(), c.bytes.size(), audio, reason);
        if (c.refusal) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(reason, c.refusal);
            EXPECT_EQ(audio.sample_rate, 1);  // untouched
            EXPECT_EQ(audio.left, std::vector<double>{7});
            // A refused row has no expected samples, so the checks below do not apply to it.
            continue;
        }
        // Stops the whole test, not just this row, when a file that should load is refused; the
        // reason it gave is printed.
        ASSERT_TRUE(loaded) << reason;
        EXPECT_EQ(audio.sample_rate, c.rate);
        EXPECT_EQ(audio.left, c.left);
        EXPECT_EQ(audio.right, c.right);
        EXPECT_EQ(audio.stereo, !c.right.empty());
        EXPECT_EQ(audio.notes, c.notes);
    }
}

TEST(ImpulseFile, LongerThanTwoSecondsIsCutWithARaisedCosineFade) {
    const std::uint32_t rate = 8000;
    Bytes samples;
    // Three seconds at 8 kHz, 24000 frames, of a constant 0.5. With a flat input the output's
    // shape is the fade's gain itself.
    for (int i = 0; i < 3 * 8000; ++i) Append(samples, Le(16384, 2));
    const Bytes file = Wave(Cat({Fmt(1, 1, rate, 16), Chunk("data", samples)}));
    ImpulseAudio audio;
    std::string reason;
    ASSERT_TRUE(ReadImpulse(file.data(), file.size(), audio, reason)) << reason;
    ASSERT_EQ(audio.left.size(), 16000u);
    EXPECT_EQ(audio.notes, std::vector<std::string>{"the impulse response is cut at 2 s (it is 3.00 s long)"});
    const std::size_t fade = 80;  // 10 ms
    // Samples 0 to 15919 must be bit for bit what went in: the fade may not touch anything before
    // its 80 samples.
    for (std::size_t i = 0; i < 16000 - fade; ++i) ASSERT_EQ(audio.left[i], 0.5) << i;
    for (std::size_t n = 0; n < fade; ++n) {
        // The n + 1 makes the first faded sample already a little below full level and the last
        // exactly silent: n = 39 gives cos(pi / 2), a gain of 0.5 and a sample of 0.25; n = 79
        // gives cos(pi) and zero.
        const double gain = 0.5 * (1 + std::cos(3.14159265358979323846 * static_cast<double>(n + 1) / fade));
        // A tolerance here, because std::cos may differ in its last bits from one library to
        // another; the exact bits are checked below at chosen samples.
        EXPECT_NEAR(audio.left[16000 - fade + n], 0.5 * gain, 1e-15) << n;
    }
    EXPECT_EQ(audio.left.back(), 0.0);
    // The same bits in every build (the fade uses no system maths library).
    const std::pair<std::size_t, double> exact[] = {{15920, 0x1.ffcd795fde14cp-2}, {15940, 0x1.adc5e2ba907ccp-2},
                                                    {15960, 0x1.ebe6232e891f2p-3}, {15979, 0x1.2bec333018868p-4},
                                                    {15998, 0x1.9435010f5a4p-13}};
    // The indices run from the first faded sample, 15920, to 15998, the last before the final
    // zero.
    for (const auto& [i, value] : exact) EXPECT_EQ(audio.left[i], value) << i;

    // A sample that is not a number past the cut still marks the file broken.
    Bytes floats;
    // Exactly two seconds of good samples, so the infinity that follows sits at index 16000, the
    // first one the cut would drop.
    for (int i = 0; i < 16000; ++i) Append(floats, Float32({0.5f}));
    Append(floats, Float32({std::numeric_limits<float>::infinity()}));
    const Bytes broken = Wave(Cat({Fmt(3, 1, rate, 32), Chunk("data", floats)}));
    EXPECT_FALSE(ReadImpulse(broken.data(), broken.size(), audio, reason));
    EXPECT_EQ(reason, "the file holds samples that are not numbers");
}

// Owns one file in the temporary directory and removes it on leaving the scope, also when an
// ASSERT returns early. A copy would remove the same file, so keep a single owner.
struct TempFile {
    explicit TempFile(const std::string& stem) {
        // The clock's tick keeps names apart between runs that share the directory.
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        // u8path reads the stem as UTF-8 whatever the system's narrow encoding is; a path made
        // straight from the string could garble the non-ASCII name.
        path = std::filesystem::temp_directory_path() / std::filesystem::u8path(stem + std::to_string(tick) + ".wav");
    }
    ~TempFile() { std::filesystem::remove(path); }
    void Write(const Bytes& bytes) const {
        // Opening replaces earlier contents, and the temporary stream closes at the end of the
        // statement, so the file is complete before it is read. Binary mode keeps newline bytes
        // from being translated on Windows.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    std::string Utf8() const {
        // u8string returns std::string in C++17 and std::u8string from C++20; copying through
        // iterators suits both.
        const auto text = path.u8string();
        return std::string(text.begin(), text.end());
    }
    std::filesystem::path path;
};

TEST(ImpulseFile, ReadsAFileByItsUtf8PathUpToTheSizeCap) {
    const Bytes wave = Wave(Cat({Fmt(1, 1, 48000, 16), Chunk("data", Int16({16384}))}));
    // The literal is split after \xA4 because the f of "fig" is a hex digit and would otherwise be
    // read as part of the escape.
    TempFile named("brumhold-ir-k\xC3\xA4""fig-\xE2\x99\xAA-");
    named.Write(wave);
    ImpulseAudio audio;
    std::string reason;
    ASSERT_TRUE(ReadImpulseFile(named.Utf8(), audio, reason)) << reason;
    EXPECT_EQ(audio.left, std::vector<double>{0.5});

    // A valid file at the cap loads (its padding a chunk of its own); a
    // byte more and it is refused.
    TempFile big("brumhold-ir-big-");
    // The 8 is the junk chunk's own tag and size. wave takes 46 bytes, so the body is the cap less
    // 54. An odd body would gain a pad byte and pass the cap, which the assertion on the size
    // below would catch.
    const std::size_t junk = kImpulseMaxFileBytes - wave.size() - 8;
    Bytes capped = Wave(Cat({Fmt(1, 1, 48000, 16), Chunk("data", Int16({16384})), Chunk("junk", Bytes(junk, 0))}));
    ASSERT_EQ(capped.size(), kImpulseMaxFileBytes);
    big.Write(capped);
    // Cleared so that nothing from the first file is left in it.
    audio = {};
    EXPECT_TRUE(ReadImpulseFile(big.Utf8(), audio, reason)) << reason;
    // The extra byte lies outside the RIFF size and its chunks; what changes is the file's length.
    capped.push_back(0);
    big.Write(capped);
    EXPECT_FALSE(ReadImpulseFile(big.Utf8(), audio, reason));
    EXPECT_EQ(reason, "the file is larger than 64 MB");

    EXPECT_FALSE(ReadImpulseFile(named.Utf8() + ".missing", audio, reason));
    EXPECT_EQ(reason, "the file cannot be opened");
}

}  // namespace
