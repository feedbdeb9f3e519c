/*
 * Reads and writes VST 2 presets: .fxp programs and .fxb banks, each holding either parameter
 * values or one opaque chunk. Numbers are big-endian. Reader walks a bounded stretch of the bytes
 * and throws when a read would pass its end; DecodePreset demands that sizes and counts account
 * for the file exactly, with no bytes left over. Writer appends and fills in each element's size
 * afterwards, once its length is known. ReadPresetFile adds the path to messages from decoding,
 * which sees bytes alone.
 */
#include "programs/render/preset_file.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "programs/render/failure.h"
#include "programs/render/text.h"

namespace render {

namespace {

constexpr VstInt32 kRootMagic = FourCharCode('C', 'c', 'n', 'K');
constexpr VstInt32 kParamProgram = FourCharCode('F', 'x', 'C', 'k');
constexpr VstInt32 kChunkProgram = FourCharCode('F', 'P', 'C', 'h');
constexpr VstInt32 kParamBank = FourCharCode('F', 'x', 'B', 'k');
constexpr VstInt32 kChunkBank = FourCharCode('F', 'B', 'C', 'h');

constexpr std::size_t kNameBytes = 28;
constexpr std::size_t kBankHeader = 7 * 4 + 128;            // up to the programs or chunk size
// 64 MiB, tested before memory for the file's contents is allocated.
constexpr std::size_t kMaxPresetBytes = 64u << 20;

// A cursor over bytes[begin, end), so that several readers can share one buffer. It keeps a
// reference, so the vector has to outlive it, and at_ stays at or below end_ because each read
// calls Need before it moves.
class Reader {
public:
    Reader(const std::vector<unsigned char>& bytes, std::size_t begin, std::size_t end)
        : bytes_(bytes), at_(begin), end_(end) {}
    std::size_t Left() const { return end_ - at_; }
    std::size_t At() const { return at_; }
    VstInt32 Int() {
        Need(4);
        std::uint32_t v = 0;
        // Highest byte first: 00 00 01 02 gives 258.
        for (int i = 0; i < 4; ++i) v = (v << 8) | bytes_[at_++];
        return static_cast<VstInt32>(v);
    }
    float Float() { return std::bit_cast<float>(static_cast<std::uint32_t>(Int())); }
    std::string Name() {
        Need(kNameBytes);
        const char* start = reinterpret_cast<const char*>(bytes_.data() + at_);
        at_ += kNameBytes;
        // strnlen stops at 28 bytes, so a name that fills the field without a closing zero is
        // still read within it.
        return std::string(start, strnlen(start, kNameBytes));
    }
    std::vector<unsigned char> Bytes(std::size_t count) {
        Need(count);
        std::vector<unsigned char> out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                       bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return out;
    }
    void Skip(std::size_t count) {
        Need(count);
        at_ += count;
    }

private:
    void Need(std::size_t count) const {
        // Compares with what is left instead of adding count to at_, which could wrap round for a
        // huge count.
        if (Left() < count) throw Failure("broken preset: the file ends early");
    }
    const std::vector<unsigned char>& bytes_;
    std::size_t at_, end_;
};

// Builds a file in memory. Element sizes are written as 0 and set by CloseElement once the
// contents follow.
class Writer {
public:
    void Int(VstInt32 value) {
        auto v = static_cast<std::uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(v >> shift));
    }
    void Float(float value) { Int(static_cast<VstInt32>(std::bit_cast<std::uint32_t>(value))); }
    void Name(const std::string& name) {
        // Cut to 27 bytes so that the 28-byte field ends in a zero; "Lead" becomes 4 bytes and 24
        // zeros.
        std::size_t length = std::min(name.size(), kNameBytes - 1);
        bytes.insert(bytes.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
        bytes.resize(bytes.size() + kNameBytes - length, 0);
    }
    void Zeros(std::size_t count) { bytes.resize(bytes.size() + count, 0); }
    void Bytes(const std::vector<unsigned char>& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    // Fills in the size field of the element that starts at begin.
    void CloseElement(std::size_t begin) {
        // The size leaves out the magic and the size field itself: an element of 60 bytes in total
        // stores 52.
        auto size = static_cast<std::uint32_t>(bytes.size() - begin - 8);
        for (int i = 0; i < 4; ++i)
            bytes[begin + 4 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(size >> (24 - 8 * i));
    }
    std::vector<unsigned char> bytes;
};

// The root magic and size of an element; returns the offset of its end.
std::size_t OpenElement(Reader& in, std::size_t available) {
    // available has to be the byte count from the magic to the element's end; testing it first
    // keeps Int from failing with a less fitting message.
    if (available < 8 || in.Int() != kRootMagic) throw Failure("not a VST preset file (no CcnK header)");
    VstInt32 size = in.Int();
    if (size < 0 || static_cast<std::size_t>(size) != available - 8) {
        throw Failure("broken preset: its size field says " + std::to_string(size) + " bytes, but " +
                      std::to_string(available - 8) + " follow");
    }
    return in.At() + static_cast<std::size_t>(size);
}

PresetProgram ReadParamProgram(Reader& in, VstInt32& numParams) {
    PresetProgram program;
    numParams = in.Int();
    program.name = in.Name();
    // The values have to fill the reader to its end, so 3 parameters need exactly 12 bytes left.
    // This also stops a false count before the loop runs.
    if (numParams < 0 || in.Left() != 4 * static_cast<std::size_t>(numParams))
        throw Failure("broken preset: " + std::to_string(numParams) + " parameters do not fit the file");
    for (VstInt32 i = 0; i < numParams; ++i) program.params.push_back(in.Float());
    return program;
}

std::vector<unsigned char> ReadChunk(Reader& in) {
    VstInt32 size = in.Int();
    // A chunk comes last in its file, so its size has to equal what is left.
    if (size < 0 || static_cast<std::size_t>(size) != in.Left())
        throw Failure("broken preset: its chunk size " + std::to_string(size) + " does not match the file");
    return in.Bytes(static_cast<std::size_t>(size));
}

void DecodeBankPrograms(const std::vector<unsigned char>& bytes, Reader& in, VstInt32 count, PresetFile& preset) {
    for (VstInt32 i = 0; i < count; ++i) {
        if (in.Left() < 8) throw Failure("broken preset: the bank ends before its programs");
        // Each program is an element of its own, with its own size.
        Reader sizeOnly(bytes, in.At() + 4, in.At() + 8);
        // Peeks at the size without moving in, because the program's own reader has to begin at
        // the magic.
        auto size = static_cast<std::uint32_t>(sizeOnly.Int());
        // As an unsigned number a negative size becomes huge and fails here too.
        if (size > in.Left() - 8) throw Failure("broken preset: a program runs past the end of the bank");
        // Bounded to this element, so a wrong count cannot reach into the next program and
        // ReadParamProgram can check for an exact fit.
        Reader program(bytes, in.At(), in.At() + 8 + size);
        OpenElement(program, 8 + size);
        if (program.Int() != kParamProgram) throw Failure("broken preset: a bank program is not a parameter list");
        program.Skip(12);  // version, ID and version of the plug-in, as in the bank
        VstInt32 numParams = 0;
        preset.programs.push_back(ReadParamProgram(program, numParams));
        // The first program sets the count the others have to match.
        if (i > 0 && numParams != preset.numParams)
            throw Failure("broken preset: the bank's programs differ in parameter count");
        preset.numParams = numParams;
        in.Skip(8 + size);
    }
    if (in.Left() != 0) throw Failure("broken preset: bytes follow the bank's last program");
}

}  // namespace

PresetFile DecodePreset(const std::vector<unsigned char>& bytes) {
    Reader in(bytes, 0, bytes.size());
    OpenElement(in, bytes.size());
    // Five 32-bit fields: kind, version, ID and version of the plug-in, and a count.
    if (in.Left() < 20) throw Failure("broken preset: the header is incomplete");
    PresetFile preset;
    VstInt32 magic = in.Int();
    preset.version = in.Int();
    preset.fxID = in.Int();
    preset.fxVersion = in.Int();
    if (magic == kParamProgram || magic == kChunkProgram) {
        preset.kind = PresetFile::Kind::Program;
        preset.opaque = magic == kChunkProgram;
        if (preset.opaque) {
            preset.numParams = in.Int();
            preset.name = in.Name();
            preset.chunk = ReadChunk(in);
        } else {
            PresetProgram program = ReadParamProgram(in, preset.numParams);
            preset.name = program.name;
            preset.params = std::move(program.params);
        }
        return preset;
    }
    if (magic != kParamBank && magic != kChunkBank)
        throw Failure("not a VST preset file (unknown kind " + FourChars(magic) + ")");
    preset.kind = PresetFile::Kind::Bank;
    preset.opaque = magic == kChunkBank;
    preset.numPrograms = in.Int();
    if (preset.numPrograms < 0) throw Failure("broken preset: negative program count");
    preset.currentProgram = in.Int();  // reserved (zero) before version 2
    if (preset.version < 2) preset.currentProgram = 0;
    // With the currentProgram field this makes the 128 bytes between the program count and the
    // contents.
    in.Skip(124);
    if (preset.opaque)
        preset.chunk = ReadChunk(in);
    else
        DecodeBankPrograms(bytes, in, preset.numPrograms, preset);
    return preset;
}

std::vector<unsigned char> EncodePreset(const PresetFile& preset) {
    Writer out;
    out.Int(kRootMagic);
    out.Int(0);
    if (preset.kind == PresetFile::Kind::Program) {
        out.Int(preset.opaque ? kChunkProgram : kParamProgram);
        out.Int(preset.version);
        out.Int(preset.fxID);
        out.Int(preset.fxVersion);
        // Without a chunk the count comes from the values written below, not from numParams, so
        // the two agree.
        out.Int(preset.opaque ? preset.numParams : static_cast<VstInt32>(preset.params.size()));
        out.Name(preset.name);
        if (preset.opaque) {
            out.Int(static_cast<VstInt32>(preset.chunk.size()));
            out.Bytes(preset.chunk);
        } else {
            for (float value : preset.params) out.Float(value);
        }
    } else {
        out.Int(preset.opaque ? kChunkBank : kParamBank);
        out.Int(preset.version);
        out.Int(preset.fxID);
        out.Int(preset.fxVersion);
        out.Int(preset.opaque ? preset.numPrograms : static_cast<VstInt32>(preset.programs.size()));
        out.Int(preset.version >= 2 ? preset.currentProgram : 0);
        out.Zeros(124);
        if (preset.opaque) {
            out.Int(static_cast<VstInt32>(preset.chunk.size()));
            out.Bytes(preset.chunk);
        } else {
            for (const PresetProgram& program : preset.programs) {
                // An offset rather than a pointer, since appending may move the vector's storage.
                std::size_t begin = out.bytes.size();
                out.Int(kRootMagic);
                out.Int(0);
                out.Int(kParamProgram);
                out.Int(1);
                out.Int(preset.fxID);
                out.Int(preset.fxVersion);
                out.Int(static_cast<VstInt32>(program.params.size()));
                out.Name(program.name);
                for (float value : program.params) out.Float(value);
                out.CloseElement(begin);
            }
        }
    }
    // Done last, so the size takes in everything written: a bank's size includes the whole of its
    // programs.
    out.CloseElement(0);
    return out.bytes;
}

PresetFile ReadPresetFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw UsageError(path + ": no such preset file");
    auto size = std::filesystem::file_size(path, error);
    if (error || size > kMaxPresetBytes) throw Failure(path + ": too large for a preset file");
    std::ifstream file(path, std::ios::binary);
    // An empty file reads without error and is then refused in OpenElement, which needs 8 bytes.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw Failure(path + ": cannot read the preset file");
    try {
        return DecodePreset(bytes);
    } catch (const Failure& failure) {
        throw Failure(path + ": " + failure.what());
    }
}

PresetFile::Kind PresetKindOf(const std::string& path) {
    // Judged by the name alone, without opening the file, so it also serves for files yet to be
    // written.
    if (EndsWithNoCase(path, ".fxp")) return PresetFile::Kind::Program;
    if (EndsWithNoCase(path, ".fxb")) return PresetFile::Kind::Bank;
    throw UsageError(path + ": a preset file name ends in .fxp (program) or .fxb (bank)");
}

}  // namespace render
