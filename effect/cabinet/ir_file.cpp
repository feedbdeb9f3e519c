// WAV and AIFF containers down to one description of the samples (where
// they are, how many frames, how each is coded), then the first two
// channels decoded to doubles, cut to the longest length kept and checked.
#include "effect/cabinet/ir_file.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

enum class Coding { Integer, Float };

// Where the frames are and how each sample is coded.
struct SampleLayout {
    Coding coding = Coding::Integer;
    int container_bytes = 0;  // bytes per sample in the file
    int valid_bits = 0;       // of an integer: the significant (leading) bits
    bool big_endian = false;
    bool unsigned_8bit = false;  // WAV's 8-bit samples, centred on 128
    int channels = 0;
    double sample_rate = 0;
    const unsigned char* frames = nullptr;
    std::size_t declared_frames = 0;   // what the file says it holds
    std::size_t available_frames = 0;  // the whole frames that are there
};

std::uint32_t Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t Le32(const unsigned char* p) { return Le16(p) | (Le16(p + 2) << 16); }
std::uint32_t Be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
std::uint32_t Be32(const unsigned char* p) { return (Be16(p) << 16) | Be16(p + 2); }
bool Tag(const unsigned char* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

std::string Printable(const unsigned char* p, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += (p[i] >= 0x20 && p[i] < 0x7F) ? static_cast<char>(p[i]) : '?';
    return text;
}

std::string Hex16(std::uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 15];
    return text;
}

// A format code's common name, for the refusal.
std::string WaveFormatName(std::uint32_t code) {
    switch (code) {
        case 0x0002: return "ADPCM";
        case 0x0006: return "A-law";
        case 0x0007: return "mu-law";
        case 0x0011: return "IMA ADPCM";
        case 0x0031: return "GSM 6.10";
        case 0x0050: return "MPEG";
        case 0x0055: return "MPEG layer 3";
        default: return "format code " + Hex16(code);
    }
}

bool RateLoads(double rate) { return rate >= kImpulseLowestRate && rate <= kImpulseHighestRate; }

std::string RateRefusal(double rate) {
    // Whole hertz in the sentence; a rate this far out needs no fraction.
    const double shown = rate < 0 ? 0 : rate > 4e9 ? 4e9 : rate;
    return "unsupported sample rate: " + std::to_string(static_cast<std::uint64_t>(shown)) +
           " Hz (8 kHz to 768 kHz load)";
}

// Fills in how many whole frames the data holds, given its declared and
// its present byte counts.
void CountFrames(SampleLayout& layout, std::uint64_t declared_bytes, std::uint64_t present_bytes) {
    const std::uint64_t frame_bytes = static_cast<std::uint64_t>(layout.channels) * layout.container_bytes;
    layout.declared_frames = static_cast<std::size_t>(declared_bytes / frame_bytes);
    layout.available_frames = static_cast<std::size_t>((present_bytes < declared_bytes ? present_bytes : declared_bytes) /
                                                       frame_bytes);
}

// The standard sub-format GUID of the extensible header, past its leading
// format code.
constexpr unsigned char kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool ReadWaveFormat(const unsigned char* fmt, std::size_t size, SampleLayout& layout, std::string& reason) {
    if (size < 16) {
        reason = "the fmt chunk is too short";
        return false;
    }
    std::uint32_t code = Le16(fmt);
    const std::uint32_t channels = Le16(fmt + 2), rate = Le32(fmt + 4), bits = Le16(fmt + 14);
    // Plain PCM names its significant bits (a 12-bit file has 2-byte
    // samples); the extensible header names its container and gives the
    // significant bits apart.
    std::uint32_t valid = bits;
    const bool extensible = code == 0xFFFE;
    if (extensible) {
        if (size < 40 || Le16(fmt + 16) < 22) {
            reason = "the extensible fmt chunk is too short";
            return false;
        }
        if (std::memcmp(fmt + 26, kGuidTail, sizeof kGuidTail) != 0) {
            reason = "unsupported sample format: an unknown sub-format";
            return false;
        }
        code = Le16(fmt + 24);
        valid = Le16(fmt + 18);
        if (valid == 0 || valid > bits) valid = bits;  // unset or impossible: the container's
    }
    if (channels == 0) {
        reason = "the file declares no channels";
        return false;
    }
    if (code == 1 && bits >= 8 && bits <= 32 && (!extensible || bits % 8 == 0)) {
        layout.coding = Coding::Integer;
        layout.container_bytes = static_cast<int>((bits + 7) / 8);
        layout.valid_bits = static_cast<int>(valid);
        layout.unsigned_8bit = layout.container_bytes == 1;
    } else if (code == 3 && (bits == 32 || bits == 64)) {
        layout.coding = Coding::Float;
        layout.container_bytes = static_cast<int>(bits / 8);
    } else {
        reason = "unsupported sample format: " + std::to_string(bits) + "-bit " +
                 (code == 1 ? std::string("PCM") : code == 3 ? std::string("float") : WaveFormatName(code));
        return false;
    }
    layout.channels = static_cast<int>(channels);
    layout.sample_rate = rate;
    if (!RateLoads(layout.sample_rate)) {
        reason = RateRefusal(layout.sample_rate);
        return false;
    }
    return true;
}

// RIFF/WAVE: the chunks in any order, each bounded by the file whatever the
// RIFF header's size says.
bool ReadWave(const unsigned char* bytes, std::size_t size, SampleLayout& layout, std::string& reason) {
    bool have_format = false, have_data = false;
    const unsigned char* data = nullptr;
    std::uint64_t data_declared = 0, data_present = 0;
    std::size_t at = 12;
    while (size - at >= 8 && !(have_format && have_data)) {
        const unsigned char* header = bytes + at;
        const std::uint64_t declared = Le32(header + 4);
        const std::size_t left = size - at - 8;
        const std::size_t present = declared < left ? static_cast<std::size_t>(declared) : left;
        if (Tag(header, "fmt ") && !have_format) {
            if (present < declared) {
                reason = "the fmt chunk is cut short";
                return false;
            }
            if (!ReadWaveFormat(header + 8, present, layout, reason)) return false;
            have_format = true;
        } else if (Tag(header, "data") && !have_data) {
            data = header + 8;
            data_declared = declared;
            data_present = present;
            have_data = true;
        }
        if (declared + (declared & 1) > left) break;  // the chunk runs past the end of the file
        at += 8 + static_cast<std::size_t>(declared + (declared & 1));
    }
    if (!have_format) {
        reason = "the WAV file has no fmt chunk";
        return false;
    }
    if (!have_data) {
        reason = "the WAV file has no data chunk";
        return false;
    }
    layout.frames = data;
    CountFrames(layout, data_declared, data_present);
    // A partial last frame is a cut too.
    const std::uint64_t frame_bytes = static_cast<std::uint64_t>(layout.channels) * layout.container_bytes;
    if (data_declared % frame_bytes != 0) ++layout.declared_frames;
    return true;
}

// The 80-bit extended float of COMM's sample rate: the 64-bit significand
// rounded once to a double, then scaled by a power of two, which is exact.
double ExtendedToDouble(const unsigned char* p) {
    const int exponent = static_cast<int>(Be16(p) & 0x7FFF);
    const std::uint64_t significand = (static_cast<std::uint64_t>(Be32(p + 2)) << 32) | Be32(p + 6);
    if ((p[0] & 0x80) || significand == 0) return 0;
    const int power = exponent - 16383 - 63;  // value = significand * 2^power
    if (power < -1000 || power > 900) return 0;  // far outside any rate; refused as such
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(power + 1023) << 52);
    return static_cast<double>(significand) * scale;
}

bool ReadAiffCompression(const unsigned char* type, SampleLayout& layout, std::string& reason) {
    if (Tag(type, "NONE") || Tag(type, "twos")) return true;
    if (Tag(type, "sowt")) {
        layout.big_endian = false;
        return true;
    }
    const bool fl32 = Tag(type, "fl32") || Tag(type, "FL32"), fl64 = Tag(type, "fl64") || Tag(type, "FL64");
    if (fl32 || fl64) {
        layout.coding = Coding::Float;
        layout.container_bytes = fl32 ? 4 : 8;
        return true;
    }
    reason = "unsupported AIFF-C compression: " + Printable(type, 4);
    return false;
}

// FORM/AIFF and FORM/AIFC: COMM and SSND in either order.
bool ReadAiff(const unsigned char* bytes, std::size_t size, bool compressed, SampleLayout& layout,
              std::string& reason) {
    const unsigned char* comm = nullptr;
    std::size_t comm_size = 0;
    const unsigned char* sound = nullptr;
    std::uint64_t sound_present = 0;
    std::size_t at = 12;
    while (size - at >= 8 && !(comm && sound)) {
        const unsigned char* header = bytes + at;
        const std::uint64_t declared = Be32(header + 4);
        const std::size_t left = size - at - 8;
        const std::size_t present = declared < left ? static_cast<std::size_t>(declared) : left;
        if (Tag(header, "COMM") && !comm) {
            comm = header + 8;
            comm_size = present;
        } else if (Tag(header, "SSND") && !sound) {
            sound = header + 8;
            sound_present = present;
        }
        if (declared + (declared & 1) > left) break;
        at += 8 + static_cast<std::size_t>(declared + (declared & 1));
    }
    if (!comm) {
        reason = "the AIFF file has no COMM chunk";
        return false;
    }
    if (comm_size < (compressed ? 22u : 18u)) {
        reason = "the COMM chunk is too short";
        return false;
    }
    const std::uint32_t channels = Be16(comm), frames = Be32(comm + 2), bits = Be16(comm + 6);
    layout.sample_rate = ExtendedToDouble(comm + 8);
    layout.coding = Coding::Integer;
    layout.big_endian = true;
    layout.container_bytes = static_cast<int>((bits + 7) / 8);
    layout.valid_bits = static_cast<int>(bits);
    if (compressed && !ReadAiffCompression(comm + 18, layout, reason)) return false;
    if (layout.coding == Coding::Integer && (bits < 8 || bits > 32)) {
        reason = "unsupported sample format: " + std::to_string(bits) + "-bit PCM";
        return false;
    }
    if (channels == 0) {
        reason = "the file declares no channels";
        return false;
    }
    layout.channels = static_cast<int>(channels);
    if (!RateLoads(layout.sample_rate)) {
        reason = RateRefusal(layout.sample_rate);
        return false;
    }
    if (frames == 0) {  // no sound chunk is needed for no frames
        layout.declared_frames = layout.available_frames = 0;
        return true;
    }
    if (!sound) {
        reason = "the AIFF file has no SSND chunk";
        return false;
    }
    if (sound_present < 8) {
        reason = "the SSND chunk is cut short";
        return false;
    }
    // The frames start `offset` bytes past the chunk's own 8-byte header.
    const std::uint64_t offset = Be32(sound);
    const std::uint64_t skip = 8 + offset;
    const std::uint64_t frame_bytes = static_cast<std::uint64_t>(layout.channels) * layout.container_bytes;
    const std::uint64_t declared_bytes = static_cast<std::uint64_t>(frames) * frame_bytes;
    const std::uint64_t present_bytes = sound_present > skip ? sound_present - skip : 0;
    layout.frames = sound + (skip < sound_present ? skip : sound_present);
    CountFrames(layout, declared_bytes, present_bytes);
    return true;
}

// One sample as a double in -1..1: integers scaled by 2^(bits - 1) after
// their insignificant low bits are dropped.
double DecodeSample(const unsigned char* p, const SampleLayout& layout) {
    const int n = layout.container_bytes;
    std::uint64_t raw = 0;
    for (int i = 0; i < n; ++i) raw |= static_cast<std::uint64_t>(p[layout.big_endian ? i : n - 1 - i]) << (8 * (n - 1 - i));
    if (layout.coding == Coding::Float) {
        return n == 4 ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(raw)))
                      : std::bit_cast<double>(raw);
    }
    const int container_bits = 8 * n;
    std::int64_t value = layout.unsigned_8bit ? static_cast<std::int64_t>(raw) - 128
                                              : static_cast<std::int64_t>(raw << (64 - container_bits)) >> (64 - container_bits);
    value >>= container_bits - layout.valid_bits;  // arithmetic: rounds toward minus infinity
    return static_cast<double>(value) / static_cast<double>(std::uint64_t{1} << (layout.valid_bits - 1));
}

// cos(pi x) for x in 0..1 from its series, with + - * / only, so that every
// build computes the same fade.
double CosPi(double x) {
    const bool mirrored = x > 0.5;
    if (mirrored) x = 1 - x;  // cos(pi x) = -cos(pi (1 - x))
    const double t = 3.14159265358979323846 * x;
    const double t2 = t * t;
    double sum = 1, term = 1;
    for (int k = 1; k <= 12; ++k) {
        term = -term * t2 / ((2 * k - 1) * (2 * k));
        sum += term;
    }
    return mirrored ? -sum : sum;
}

std::string FramesText(std::size_t frames) { return std::to_string(frames) + (frames == 1 ? " frame" : " frames"); }

std::string SecondsText(std::size_t frames, double rate) {
    // Milliseconds to two decimals of seconds, by integer arithmetic.
    const std::uint64_t ms = static_cast<std::uint64_t>(static_cast<double>(frames) * 1000.0 / rate + 0.5);
    const std::uint64_t hundredths = (ms + 5) / 10;
    const std::string cents = std::to_string(hundredths % 100);
    return std::to_string(hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") + cents + " s";
}

bool Decode(const SampleLayout& layout, ImpulseAudio& out, std::string& reason) {
    std::vector<std::string> notes;
    if (layout.declared_frames == 0) {
        reason = "the file holds no audio frames";
        return false;
    }
    if (layout.available_frames < layout.declared_frames) {
        reason = "the data chunk is cut short after " + FramesText(layout.available_frames);
        if (layout.available_frames == 0) return false;
        notes.push_back(reason);
    }
    if (layout.channels > 2)
        notes.push_back(std::to_string(layout.channels) + " channels: the first two are used");
    const std::size_t longest = static_cast<std::size_t>(kImpulseMaxSeconds * layout.sample_rate);
    std::size_t frames = layout.available_frames;
    const bool cut = frames > longest;
    if (cut) {
        notes.push_back("the impulse response is cut at 2 s (it is " + SecondsText(frames, layout.sample_rate) +
                        " long)");
        frames = longest;
    }
    const bool stereo = layout.channels >= 2;
    const std::size_t frame_bytes = static_cast<std::size_t>(layout.channels) * layout.container_bytes;
    // Float samples that are not numbers anywhere in the used channels (not
    // only in the part kept) mark a broken file.
    bool finite = true;
    for (std::size_t i = 0; i < layout.available_frames && finite && layout.coding == Coding::Float; ++i) {
        const unsigned char* frame = layout.frames + i * frame_bytes;
        const double l = DecodeSample(frame, layout), r = stereo ? DecodeSample(frame + layout.container_bytes, layout) : 0;
        finite = l - l == 0 && r - r == 0;  // false for infinities and NaNs
    }
    if (!finite) {
        reason = "the file holds samples that are not numbers";
        return false;
    }
    std::vector<double> left(frames), right(stereo ? frames : 0);
    for (std::size_t i = 0; i < frames; ++i) {
        const unsigned char* frame = layout.frames + i * frame_bytes;
        left[i] = DecodeSample(frame, layout);
        if (stereo) right[i] = DecodeSample(frame + layout.container_bytes, layout);
    }
    bool silent = true;
    if (cut) {
        // A raised-cosine fade over the last 10 ms, down to zero at the last frame.
        std::size_t fade = static_cast<std::size_t>(kImpulseFadeSeconds * layout.sample_rate + 0.5);
        if (fade > frames) fade = frames;
        for (std::size_t n = 0; n < fade; ++n) {
            const double gain = 0.5 * (1 + CosPi(static_cast<double>(n + 1) / static_cast<double>(fade)));
            const std::size_t i = frames - fade + n;
            left[i] *= gain;
            if (stereo) right[i] *= gain;
        }
    }
    for (std::size_t i = 0; i < frames && silent; ++i) silent = left[i] == 0 && (!stereo || right[i] == 0);
    if (silent) {
        reason = "the impulse response is silent";
        return false;
    }
    out.sample_rate = layout.sample_rate;
    out.left = std::move(left);
    out.right = std::move(right);
    out.stereo = stereo;
    out.notes = std::move(notes);
    return true;
}

}  // namespace

bool ReadImpulse(const unsigned char* bytes, std::size_t size, ImpulseAudio& out, std::string& reason) {
    if (size == 0 || bytes == nullptr) {
        reason = "the file is empty";
        return false;
    }
    SampleLayout layout;
    bool read = false;
    if (size >= 12 && Tag(bytes, "RIFF") && Tag(bytes + 8, "WAVE")) {
        read = ReadWave(bytes, size, layout, reason);
    } else if (size >= 12 && (Tag(bytes, "RF64") || Tag(bytes, "BW64")) && Tag(bytes + 8, "WAVE")) {
        reason = "RF64 files are not supported: save the impulse response as a plain WAV file";
        return false;
    } else if (size >= 12 && Tag(bytes, "FORM") && (Tag(bytes + 8, "AIFF") || Tag(bytes + 8, "AIFC"))) {
        read = ReadAiff(bytes, size, Tag(bytes + 8, "AIFC"), layout, reason);
    } else {
        reason = "not a WAV or AIFF file";
        return false;
    }
    try {
        return read && Decode(layout, out, reason);
    } catch (const std::bad_alloc&) {
        reason = "not enough memory to load the impulse response";
        return false;
    }
}
