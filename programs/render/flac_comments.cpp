/*
 * Gives a FLAC file a new comment block by building a copy beside it and renaming that over it.
 * ReplaceFlacComments first reads the metadata blocks into memory, without the old comments and
 * padding, which leaves the stream at the first byte of audio; the audio is later copied from
 * there unchanged. The new comment block is written after the other blocks, so it alone carries
 * the last-block flag. An exception while the copy is made removes it and leaves the original as
 * it was.
 */
#include "programs/render/flac_comments.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "programs/render/failure.h"
#include "programs/render/file_write.h"

namespace fs = std::filesystem;

namespace render {

namespace {

constexpr int kComments = 4;
constexpr std::uint32_t kMaxBlock = 0xFFFFFF;
constexpr char kVendor[] = "brumhold-render";

void PutLittle32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The encoder's name a comment block begins with, or nothing when the block is damaged.
std::string VendorOf(const std::vector<char>& block) {
    if (block.size() < 4) return {};
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<unsigned char>(block[static_cast<std::size_t>(i)]);
    // The size check above keeps this subtraction from wrapping.
    if (length > block.size() - 4) return {};
    return std::string(block.data() + 4, length);
}

// Lengths in here are little-endian, unlike the big-endian size in the block's header. The vendor
// "ab" and one comment "A=b" give 4 + 2 + 4 + 4 + 3 = 17 bytes.
std::vector<unsigned char> CommentBlock(const std::string& vendor, const std::vector<std::string>& comments) {
    std::vector<unsigned char> body;
    PutLittle32(body, static_cast<std::uint32_t>(vendor.size()));
    body.insert(body.end(), vendor.begin(), vendor.end());
    PutLittle32(body, static_cast<std::uint32_t>(comments.size()));
    for (const std::string& comment : comments) {
        PutLittle32(body, static_cast<std::uint32_t>(comment.size()));
        body.insert(body.end(), comment.begin(), comment.end());
    }
    return body;
}

// size has to fit in 24 bits: the new block is checked against kMaxBlock, and the others were read
// with 24-bit sizes. A last block of type 4 with 300 bytes gives 84 00 01 2C.
void PutHeader(std::ofstream& out, bool last, int type, std::size_t size) {
    const std::array<unsigned char, 4> header = {
        static_cast<unsigned char>((last ? 0x80 : 0) | type), static_cast<unsigned char>(size >> 16),
        static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
    out.write(reinterpret_cast<const char*>(header.data()), 4);
}

}  // namespace

void ReplaceFlacComments(const std::string& path, const std::string& shown, const std::vector<std::string>& comments) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, 4> magic{};
    if (!in.read(magic.data(), 4) || std::string(magic.data(), 4) != "fLaC")
        throw Failure("cannot write " + shown + ": not the FLAC file written");

    // The blocks other than comments and padding, as they are; the encoder's name from the comments.
    std::vector<std::pair<int, std::vector<char>>> blocks;
    // Stays in use when the file has no comment block, or one whose vendor is empty or damaged.
    std::string vendor = kVendor;
    for (bool last = false; !last;) {
        std::array<unsigned char, 4> header{};
        if (!in.read(reinterpret_cast<char*>(header.data()), 4))
            throw Failure("cannot write " + shown + ": its blocks end early");
        last = (header[0] & 0x80u) != 0;
        int type = header[0] & 0x7F;
        std::size_t size =
            static_cast<std::size_t>(header[1]) << 16 | static_cast<std::size_t>(header[2]) << 8 | header[3];
        std::vector<char> body(size);
        if (!in.read(body.data(), static_cast<std::streamsize>(size)))
            throw Failure("cannot write " + shown + ": its blocks end early");
        if (type == kComments && !VendorOf(body).empty()) vendor = VendorOf(body);
        // Type 1 is padding. The order is kept, so the stream information block, which FLAC
        // requires first, stays first.
        if (type != kComments && type != 1) blocks.emplace_back(type, std::move(body));
    }
    const std::vector<unsigned char> block = CommentBlock(vendor, comments);
    // Checked before the temporary file is made, so there is nothing to remove.
    if (block.size() > kMaxBlock) throw Failure("the input's Vorbis comments are too long for a FLAC file");

    const fs::path temporary = TemporarySibling(fs::path(path));
    try {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write("fLaC", 4);
        for (const auto& [type, body] : blocks) {
            PutHeader(out, false, type, body.size());
            out.write(body.data(), static_cast<std::streamsize>(body.size()));
        }
        PutHeader(out, true, kComments, block.size());
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
        std::vector<char> buffer(1 << 16);
        // The last read normally comes up short and fails yet still delivers bytes, so gcount
        // decides whether they are written.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            out.write(buffer.data(), in.gcount());
        out.flush();
        // Without eof the loop ended on a read error, and the copy would lack the rest of the
        // audio.
        if (!out || !in.eof()) throw Failure("cannot write " + shown + ": the comments could not be written");
        out.close();
        // A standard ofstream gives no descriptor to sync, so the file is opened again for fsync,
        // before the rename makes it the real one.
        int descriptor = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        bool synced = descriptor >= 0 && fsync(descriptor) == 0;
        if (descriptor >= 0) close(descriptor);
        if (!out || !synced) throw Failure("cannot write " + shown + ": the comments could not be written");
        fs::rename(temporary, path);
    } catch (...) {
        // With an error_code, remove reports its own failure without throwing, so the first
        // exception is the one passed on.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

}  // namespace render
