// Every text an input holds reaches its output when the output's container
// can hold it: a WAV file's whole INFO list (fields libsndfile has no name
// for, repeated ones), its cue labels and its iXML chunk, in WAV and in RF64;
// an AIFF file's every text chunk; a FLAC file's every Vorbis comment. What
// cannot be kept gets a note.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>

#include "programs/render/flac_comments.h"
#include "render_support.h"

namespace render_test {
namespace {

using Bytes = std::vector<unsigned char>;

// Least significant byte first, the order RIFF and the lengths inside Vorbis comments use:
// 0x01020304 is appended as 04 03 02 01.
void Put32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Goes from the highest byte down, so the byte at the lowest offset ends up as the low eight bits.
// An offset past the end throws from at() instead of reading stray memory.
std::uint32_t Get32(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

// The size field counts the body alone, without the eight header bytes or the pad. Fields inside a
// list have the same layout, so List builds them with this too.
void PutChunk(Bytes& out, const std::string& id, const Bytes& body) {
    out.insert(out.end(), id.begin(), id.end());
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    // Chunks start on even offsets. The 55 bytes of kXml are stored with size 55 but take 8 + 55 +
    // 1 = 64 bytes, and the readers below step over the pad in the same way.
    if (body.size() % 2) out.push_back(0);
}

// The closing NUL is part of the field and of its size: "Verse" gives 6 bytes.
Bytes Text(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// A list: its type, then its fields, each an ID and a text.
Bytes List(const std::string& type, const std::vector<std::pair<std::string, Bytes>>& fields) {
    // The four-character type belongs to the body and counts in the chunk's size, which is why
    // Fields starts reading at offset 4.
    Bytes body(type.begin(), type.end());
    for (const auto& [id, field] : fields) PutChunk(body, id, field);
    return body;
}

// The cue's number comes before the text, so Label(2, "Chorus") is 4 + 7 = 11 bytes and gets a pad
// byte in its list.
Bytes Label(std::uint32_t cue, const std::string& text) {
    Bytes body;
    Put32(body, cue);
    Bytes words = Text(text);
    body.insert(body.end(), words.begin(), words.end());
    return body;
}

// ICMT appears twice on purpose: keeping one value per ID would lose a comment. The order counts
// as well, since the tests compare whole vectors.
const std::vector<std::pair<std::string, Bytes>> kInfo = {
    {"INAM", Text("Verse")},      {"IENG", Text("A. Engineer")},   {"ISRC", Text("GB-XYZ-24-00042")},
    {"IKEY", Text("guitar; DI")}, {"ICMT", Text("Bridge pickup")}, {"ICMT", Text("Second comment")},
};
const std::vector<std::pair<std::string, Bytes>> kLabels = {
    {"labl", Label(1, "Verse start")}, {"labl", Label(2, "Chorus")}, {"note", Label(2, "louder here")}};
const std::string kXml = "<BWFXML><PROJECT>Song</PROJECT><TAKE>12</TAKE></BWFXML>";

// A WAV take with two cue points, and after its samples an INFO list,
// labels for its cues and an iXML chunk, as recorders write them.
void WriteTake(const fs::path& path, const Bytes& extra) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // The cue points have to be known before the samples are written, because libsndfile puts the
    // header that holds them ahead of the data.
    SetTwoCues(file);
    Audio take = Tone(48000, 1, 0.3, info.format);
    sf_writef_double(file, take.samples.data(), static_cast<sf_count_t>(take.Frames()));
    // Closing completes the header and flushes the file; the bytes read back below would otherwise
    // not be the finished take.
    sf_close(file);
    Bytes bytes = ReadBytes(path);
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    // The RIFF size counts everything after its own ID and size field, hence the 8. Without the
    // update the appended chunks would lie outside the length the file declares.
    const std::uint32_t riff = static_cast<std::uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(riff >> (8 * i));
    WriteBytes(path, bytes);
}

// Both lists bear the ID LIST and differ in the type that opens their bodies, so whoever reads
// them back has to look there.
Bytes Extra() {
    Bytes extra;
    PutChunk(extra, "iXML", Bytes(kXml.begin(), kXml.end()));  // of an odd size, so a pad byte follows
    PutChunk(extra, "LIST", List("INFO", kInfo));
    PutChunk(extra, "LIST", List("adtl", kLabels));
    return extra;
}

// A RIFF or RF64 file's chunks by ID, in order (the data chunk's body left out).
std::vector<std::pair<std::string, Bytes>> Chunks(const fs::path& path) {
    const Bytes bytes = ReadBytes(path);
    std::vector<std::pair<std::string, Bytes>> chunks;
    // The first 12 bytes are the file's ID, its size and the form type. The walk ends when fewer
    // than 8 bytes, a chunk header, remain.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        std::uint64_t size = Get32(bytes, at + 4);
        if (id == "data") {
            chunks.emplace_back(id, Bytes());
            // An RF64 file marks the data size with 0xFFFFFFFF and keeps the real one in ds64,
            // taken here to be the first chunk: 12 bytes of file header, 8 of chunk header and 8
            // of RIFF size put it at offset 28. The low half is enough for test files below 4 GiB.
            size = size == 0xFFFFFFFFu ? Get32(bytes, 12 + 8 + 8) : size;  // ds64's data size (low half)
        } else {
            chunks.emplace_back(id, Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + size)));
        }
        at += 8 + size + (size & 1u);
    }
    return chunks;
}

// A list's fields, with the NULs after each text dropped.
std::vector<std::pair<std::string, std::string>> Fields(const Bytes& list) {
    // Only NULs at the end are dropped. A label keeps its cue number as the first four characters,
    // "\2\0\0\0Chorus" for instance, so comparing labels also compares the cues they belong to.
    std::vector<std::pair<std::string, std::string>> fields;
    for (std::size_t at = 4; at + 8 <= list.size();) {
        std::uint32_t size = Get32(list, at + 4);
        std::string text(list.begin() + static_cast<std::ptrdiff_t>(at + 8),
                         list.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
        while (!text.empty() && text.back() == '\0') text.pop_back();
        fields.emplace_back(std::string(list.begin() + static_cast<std::ptrdiff_t>(at),
                                        list.begin() + static_cast<std::ptrdiff_t>(at + 4)),
                            text);
        at += 8 + size + (size & 1u);
    }
    return fields;
}

// Packs the expected fields and reads them back through the other overload, so that expected and
// found texts lose their trailing NULs by the same rule.
std::vector<std::pair<std::string, std::string>> Fields(const std::vector<std::pair<std::string, Bytes>>& list) {
    // Fills the place of the list type, which Fields skips without looking at it.
    Bytes body{'X', 'X', 'X', 'X'};
    for (const auto& [id, field] : list) PutChunk(body, id, field);
    return Fields(body);
}

// What the file lacks stays empty or zero here, so a lost chunk shows up as a failed comparison.
struct Found {
    std::vector<std::pair<std::string, std::string>> info, labels;
    std::string xml;
    int cues = 0;
};

// If a file holds several chunks of one kind, the last one counts.
Found Find(const fs::path& path) {
    Found found;
    for (const auto& [id, body] : Chunks(path)) {
        if (id == "LIST" && std::memcmp(body.data(), "INFO", 4) == 0) found.info = Fields(body);
        if (id == "LIST" && std::memcmp(body.data(), "adtl", 4) == 0) found.labels = Fields(body);
        // Going through c_str() ends the text at its first NUL, so NULs stored inside the chunk
        // after the XML make no difference.
        if (id == "iXML") found.xml = std::string(body.begin(), body.end()).c_str();
        // The cue chunk's body opens with the number of its points.
        if (id == "cue ") found.cues = static_cast<int>(Get32(body, 0));
    }
    return found;
}

TEST(Texts, AWavTakeKeepsEveryTextInWavAndRf64) {
    for (bool rf64 : {false, true}) {
        SCOPED_TRACE(rf64 ? "RF64" : "WAV");
        TempDir dir;
        WriteTake(dir / "take.wav", Extra());
        // The take's samples alone, 0.3 s of 24-bit mono at 48 kHz, come to about 43200 bytes, far
        // past a limit of 1000.
        if (rf64) setenv("BRUMHOLD_RENDER_SIZE_LIMIT", "1000", 1);
        RunResult run = RunTool({"-o", (dir / "out.wav").string(), (dir / "take.wav").string()});
        // Removed before the first assertion: a failing ASSERT returns from the test at once and
        // would leave the limit set for the tests after it.
        unsetenv("BRUMHOLD_RENDER_SIZE_LIMIT");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadAudio(dir / "out.wav").format & SF_FORMAT_TYPEMASK, rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV);

        Found found = Find(dir / "out.wav");
        EXPECT_EQ(found.info, Fields(kInfo));
        EXPECT_EQ(found.labels, Fields(kLabels));
        EXPECT_EQ(found.xml, kXml);
        EXPECT_EQ(found.cues, 2);
        // libsndfile reads the list as it does the input's.
        Audio output = ReadAudio(dir / "out.wav");
        // libsndfile wants the format field zero when it opens a file for reading, hence the
        // braces.
        SF_INFO info{};
        SNDFILE* file = sf_open((dir / "out.wav").c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        // The string belongs to the open file, so it is compared before sf_close.
        EXPECT_STREQ(sf_get_string(file, SF_STR_TITLE), "Verse");
        sf_close(file);
    }
}

TEST(Texts, WhatCannotBeKeptIsNoted) {
    TempDir dir;
    Bytes broken = List("INFO", kInfo);
    // Offset 8 follows the list type and the first field's ID, and holds the low byte of that
    // field's size: 6 becomes 240 in a list of 128 bytes. The LIST chunk's own size stays right,
    // so the chunk after it can still be found.
    broken[8] = 0xF0;  // the first field's size points past the list
    Bytes extra;
    PutChunk(extra, "LIST", broken);
    // Placed after the damaged list, to check that the damage does not cost the next chunk.
    PutChunk(extra, "iXML", Bytes(kXml.begin(), kXml.end()));
    WriteTake(dir / "take.wav", extra);
    RunResult run = RunTool({"-o", (dir / "out.wav").string(), (dir / "take.wav").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The loss is a note and no failure: the status is 0, with one line on stderr and a mention in
    // the summary on stdout.
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("take.wav: note: not kept in the WAV output: a damaged LIST chunk"), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("; metadata not kept: a damaged LIST chunk"), std::string::npos) << run.out;
    EXPECT_EQ(Find(dir / "out.wav").xml, kXml);
}

// The counterpart of Get32 for AIFF, which stores the most significant byte first.
std::uint32_t GetBig32(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | bytes.at(at + i);
    return value;
}

// The text goes in without a closing NUL: "Verse" has size 5 and one pad byte, 14 bytes with the
// header.
void PutBigChunk(Bytes& out, const std::string& id, const std::string& body) {
    out.insert(out.end(), id.begin(), id.end());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(body.size() >> shift));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);
}

// An AIFF file's text chunks, in order, with the NULs after each text dropped.
std::vector<std::pair<std::string, std::string>> AiffTexts(const fs::path& path) {
    const Bytes bytes = ReadBytes(path);
    std::vector<std::pair<std::string, std::string>> texts;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        std::uint32_t size = GetBig32(bytes, at + 4);
        if (id == "NAME" || id == "AUTH" || id == "(c) " || id == "ANNO") {
            std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
            while (!text.empty() && text.back() == '\0') text.pop_back();
            texts.emplace_back(id, text);
        }
        at += 8 + size + (size & 1u);
    }
    return texts;
}

TEST(Texts, AnAiffTakeKeepsEveryTextChunk) {
    TempDir dir;
    WriteAudio(dir / "take.aiff", Tone(48000, 1, 0.3, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    const std::vector<std::pair<std::string, std::string>> texts = {{"NAME", "Verse"},
                                                                    {"AUTH", "The Band"},
                                                                    {"(c) ", "2024 The Band"},
                                                                    {"ANNO", "Bridge pickup"},
                                                                    {"ANNO", "Second annotation"}};
    Bytes bytes = ReadBytes(dir / "take.aiff");
    for (const auto& [id, text] : texts) PutBigChunk(bytes, id, text);
    const auto form = static_cast<std::uint32_t>(bytes.size() - 8);
    // The FORM size is big-endian: i = 0 shifts by 24 and puts the highest byte at offset 4.
    for (std::size_t i = 0; i < 4; ++i) bytes[4 + i] = static_cast<unsigned char>(form >> (24 - 8 * i));
    WriteBytes(dir / "take.aiff", bytes);
    // Checks the prepared input first, so that a mismatch after the run points at the output and
    // not at how the take was built.
    ASSERT_EQ(AiffTexts(dir / "take.aiff"), texts);

    RunResult run = RunTool({"-o", (dir / "out.aiff").string(), (dir / "take.aiff").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(AiffTexts(dir / "out.aiff"), texts);
    SF_INFO info{};
    SNDFILE* file = sf_open((dir / "out.aiff").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(sf_get_string(file, SF_STR_TITLE), "Verse");
    EXPECT_STREQ(sf_get_string(file, SF_STR_ARTIST), "The Band");
    sf_close(file);
}

// A FLAC file's Vorbis comments, in order.
std::vector<std::string> Comments(const fs::path& path) {
    const Bytes bytes = ReadBytes(path);
    std::vector<std::string> comments;
    // Starts after the four-byte "fLaC" marker. Each metadata block has a four-byte header: a flag
    // for the last block, seven bits of type and a 24-bit big-endian size.
    for (std::size_t at = 4; at + 4 <= bytes.size();) {
        bool last = bytes[at] & 0x80u;
        int type = bytes[at] & 0x7F;
        std::size_t size = static_cast<std::size_t>(bytes[at + 1]) << 16 |
                           static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        // Type 4 is the Vorbis comment block. Its own lengths are little-endian, unlike the block
        // header's, so Get32 reads them.
        if (type == 4) {
            std::size_t p = at + 4;
            // Steps over the vendor string, its length field and its bytes, to reach the number of
            // comments.
            p += 4 + Get32(bytes, p);
            std::uint32_t count = Get32(bytes, p);
            p += 4;
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t length = Get32(bytes, p);
                comments.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(p + 4),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(p + 4 + length));
                p += 4 + length;
            }
        }
        // Audio frames follow the last metadata block and must not be read as block headers.
        if (last) break;
        at += 4 + size;
    }
    return comments;
}

TEST(Texts, AFlacTakeKeepsEveryVorbisComment) {
    TempDir dir;
    WriteAudio(dir / "take.flac", Tone(48000, 1, 0.3, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    // COMMENT is there twice, and the comparison below covers order and repeats alike.
    const std::vector<std::string> comments = {
        "TITLE=Verse",          "COMMENT=Bridge pickup", "COMMENT=Second comment",
        "ISRC=GB-XYZ-24-00042", "ENGINEER=A. Engineer",  "ARTIST=The Band"};
    render::ReplaceFlacComments((dir / "take.flac").string(), "take.flac", comments);
    ASSERT_EQ(Comments(dir / "take.flac"), comments);
    RunResult run = RunTool({"-o", (dir / "out.flac").string(), (dir / "take.flac").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Comments(dir / "out.flac"), comments);
    Audio input = ReadAudio(dir / "take.flac"), output = ReadAudio(dir / "out.flac");
    // With no --tail given, the output runs 24000 frames past its input, half a second at 48 kHz.
    EXPECT_EQ(output.Frames(), input.Frames() + 24000);
}

}  // namespace
}  // namespace render_test
