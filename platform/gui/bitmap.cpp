// Decoded images. The decoder reads PNG and BMP only, and refuses images
// larger than kMaxSide on a side or kMaxPixels in all before allocating.
#include "platform/gui/bitmap.h"

#include <cstring>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace {

constexpr int kMaxSide = 16384;
constexpr long long kMaxPixels = 64LL * 1024 * 1024;
// A file larger than this is no image we would draw.
constexpr std::size_t kMaxFileBytes = 256u * 1024 * 1024;

struct ImageFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

CBitmap::CBitmap(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(std::move(pixels)) {
    // The pixel count always matches the size, whatever the caller passed.
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    opaque_ = std::all_of(pixels_.begin(), pixels_.end(), [](std::uint32_t p) { return (p >> 24) == 0xFFu; });
}

namespace {

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// A PNG whose chunk structure is sound: every chunk fits in the bytes that
// remain, and no image-data chunk is empty. The decoder trusts declared chunk
// lengths (reserving memory for them before it reads) and mishandles an empty
// first data chunk, so such files are refused before it sees them. Other
// formats pass through.
bool ChunksAreSound(const unsigned char* bytes, std::size_t size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return true;
    std::size_t at = 8;
    while (at + 8 <= size) {
        std::uint32_t length = BigEndian32(bytes + at);
        const unsigned char* type = bytes + at + 4;
        if (length > size - at - 8 || size - at - 8 - length < 4) return false;  // data and its CRC
        if (std::memcmp(type, "IDAT", 4) == 0 && length == 0) return false;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += 12 + static_cast<std::size_t>(length);
    }
    return false;  // no end chunk within the bytes
}

}  // namespace

CBitmap* CBitmap::Decode(const unsigned char* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return nullptr;
    if (!ChunksAreSound(bytes, size)) return nullptr;
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) return nullptr;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<long long>(width) * height > kMaxPixels) {
        return nullptr;
    }
    std::unique_ptr<stbi_uc, ImageFree> rgba(stbi_load_from_memory(bytes, length, &width, &height, &channels, 4));
    if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;

    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint32_t> pixels(count);
    const stbi_uc* p = rgba.get();
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        pixels[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return new CBitmap(width, height, std::move(pixels));
}

CBitmap* CBitmap::DecodeFile(const char* path) {
    if (path == nullptr) return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > kMaxFileBytes) {
            ok = false;
            break;
        }
        if (got < sizeof chunk) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    if (!ok) return nullptr;
    return Decode(bytes.data(), bytes.size());
}
