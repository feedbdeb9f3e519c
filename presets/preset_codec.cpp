#include "presets/preset_codec.h"

#include <bit>
#include <cstring>

#include "effect/cabinet/cabinet_record.h"

namespace presets {

namespace {

constexpr std::uint32_t Tag(char a, char b, char c, char d) {
    return std::uint32_t(static_cast<unsigned char>(a)) << 24 | std::uint32_t(static_cast<unsigned char>(b)) << 16 |
           std::uint32_t(static_cast<unsigned char>(c)) << 8 | std::uint32_t(static_cast<unsigned char>(d));
}

constexpr std::uint32_t kRoot = Tag('C', 'c', 'n', 'K');
constexpr std::uint32_t kChunkProgram = Tag('F', 'P', 'C', 'h');
constexpr std::uint32_t kParamProgram = Tag('F', 'x', 'C', 'k');
static_assert(kPreampId == Tag('K', 'Z', '4', '7'));
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::uint32_t kPreampVersion = 1000;
constexpr std::uint32_t kParameterCount = 11;
constexpr float kMarker = -1000.0f;

// Magic, size, kind, version, ID, effect version, parameter count, name,
// chunk size: 60 bytes before the state.
constexpr std::size_t kNameAt = 28, kNameBytes = 28, kChunkSizeAt = 56, kHeaderBytes = 60;

std::uint32_t Big32(const std::vector<unsigned char>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 |
           std::uint32_t{b[at + 3]};
}

void PutBig32(std::vector<unsigned char>& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>(v >> shift));
}

float Little32Float(const unsigned char* p) {
    const std::uint32_t v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                            std::uint32_t{p[3]} << 24;
    return std::bit_cast<float>(v);
}

void PutLittle32Float(unsigned char* p, float value) {
    const auto v = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

double StateSlot(const State& state, int slot) {
    if (slot < 1 || slot > 64) return 0;
    return Little32Float(state.data() + 4 * static_cast<std::size_t>(slot));
}

bool IsPreampState(const State& state) { return Little32Float(state.data()) == kMarker; }

State MarkedState() {
    State state{};
    PutLittle32Float(state.data(), kMarker);
    return state;
}

void SetStateSlot(State& state, int slot, double value) {
    if (slot < 1 || slot > 64) return;
    PutLittle32Float(state.data() + 4 * static_cast<std::size_t>(slot), static_cast<float>(value));
}

DecodeResult DecodeProgram(const std::vector<unsigned char>& bytes, Program& program, std::string& problem) {
    if (bytes.size() < 12 || Big32(bytes, 0) != kRoot) {
        problem = "not a preset file";
        return DecodeResult::kDamaged;
    }
    const std::uint32_t kind = Big32(bytes, 8);
    if (kind != kChunkProgram && kind != kParamProgram) {
        problem = "not a single preset";
        return DecodeResult::kForeign;
    }
    if (bytes.size() < kHeaderBytes || Big32(bytes, 4) != bytes.size() - 8) {
        problem = "cut short or padded";
        return DecodeResult::kDamaged;
    }
    if (Big32(bytes, 16) != kPreampId) {
        problem = "made for another plug-in";
        return DecodeResult::kForeign;
    }
    if (kind != kChunkProgram) {
        problem = "holds parameters, not a state";
        return DecodeResult::kForeign;
    }
    const std::uint32_t chunk_size = Big32(bytes, kChunkSizeAt);
    if (chunk_size < kStateBytes || bytes.size() != kHeaderBytes + std::size_t{chunk_size}) {
        problem = "its state has the wrong size";
        return DecodeResult::kDamaged;
    }
    State state{};
    std::memcpy(state.data(), bytes.data() + kHeaderBytes, kStateBytes);
    if (!IsPreampState(state)) {
        problem = "its state is not the preamp's";
        return DecodeResult::kDamaged;
    }
    // What follows the state is its cabinet, read whole or not at all.
    const std::size_t after = kHeaderBytes + kStateBytes, extra = bytes.size() - after;
    if (extra > 0) {
        cabinet::CabinetRecord record;
        std::size_t used = 0;
        std::string reason;
        const cabinet::RecordRead read = cabinet::ReadCabinetRecord(bytes.data() + after, extra, record, used, reason);
        if (read != cabinet::RecordRead::kOk || used != extra) {
            problem = read == cabinet::RecordRead::kDamaged ? "its cabinet is damaged: " + reason
                      : read == cabinet::RecordRead::kOk    ? "padded after its cabinet"
                                                            : "its state has the wrong size";
            return DecodeResult::kDamaged;
        }
    }
    const char* name = reinterpret_cast<const char*>(bytes.data() + kNameAt);
    program.name.assign(name, strnlen(name, kNameBytes));
    program.state = state;
    program.cabinet.assign(bytes.begin() + static_cast<std::ptrdiff_t>(after), bytes.end());
    problem.clear();
    return DecodeResult::kOk;
}

std::vector<unsigned char> EncodeProgram(const Program& program) {
    std::vector<unsigned char> b;
    const std::size_t chunk_size = kStateBytes + program.cabinet.size();
    b.reserve(kHeaderBytes + chunk_size);
    PutBig32(b, kRoot);
    PutBig32(b, static_cast<std::uint32_t>(kHeaderBytes + chunk_size - 8));
    PutBig32(b, kChunkProgram);
    PutBig32(b, kFormatVersion);
    PutBig32(b, kPreampId);
    PutBig32(b, kPreampVersion);
    PutBig32(b, kParameterCount);
    const std::size_t length = std::min(program.name.size(), kNameChars);
    b.insert(b.end(), program.name.begin(), program.name.begin() + static_cast<std::ptrdiff_t>(length));
    b.resize(kNameAt + kNameBytes, 0);
    PutBig32(b, static_cast<std::uint32_t>(chunk_size));
    b.insert(b.end(), program.state.begin(), program.state.end());
    b.insert(b.end(), program.cabinet.begin(), program.cabinet.end());
    return b;
}

}  // namespace presets
