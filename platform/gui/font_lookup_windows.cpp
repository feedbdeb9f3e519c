// Font lookup through GDI: the system realises a font for the face name and
// hands out its TrueType data. A match counts only when the face the system
// chose bears the requested name (or a substitute name it maps to it);
// GDI's own fallback to another face does not count.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/font_lookup.h"
#include "platform/gui/geometry.h"

namespace {

constexpr DWORD kMaxFontBytes = 64u * 1024 * 1024;
// The tag GDI gives a whole font collection, as GetFontData takes it.
constexpr DWORD kCollectionTag = 'f' << 24 | 'c' << 16 | 't' << 8 | 't';

bool ReadFontData(HDC dc, DWORD table, std::vector<unsigned char>& bytes) {
    const DWORD size = GetFontData(dc, table, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0 || size > kMaxFontBytes) return false;
    bytes.resize(size);
    return GetFontData(dc, table, 0, bytes.data(), size) == size;
}

std::uint32_t BigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The index in a collection of the face whose table directory GDI gave as
// the face's own data; -1 when none matches.
int FaceIndexInCollection(const std::vector<unsigned char>& collection, const std::vector<unsigned char>& face) {
    if (collection.size() < 12 || face.size() < 12) return -1;
    const std::uint32_t count = BigEndian32(&collection[8]);
    const std::size_t directory = 12 + 16 * std::size_t{static_cast<std::uint16_t>(face[4] << 8 | face[5])};
    if (face.size() < directory) return -1;
    for (std::uint32_t i = 0; i < count && 12 + 4 * std::size_t{i} + 4 <= collection.size(); ++i) {
        const std::size_t offset = BigEndian32(&collection[12 + 4 * std::size_t{i}]);
        if (offset <= collection.size() && collection.size() - offset >= directory &&
            std::memcmp(&collection[offset], face.data(), directory) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

bool FindFont(const std::string& family, int style, FontSource& source) {
    source = FontSource{};
    if (family.empty() || family.size() >= LF_FACESIZE || family.find('\0') != std::string::npos) return false;

    LOGFONTA request{};
    request.lfHeight = -32;
    request.lfWeight = (style & kBoldFace) ? FW_BOLD : FW_NORMAL;
    request.lfItalic = (style & kItalicFace) ? TRUE : FALSE;
    request.lfCharSet = DEFAULT_CHARSET;
    request.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    std::memcpy(request.lfFaceName, family.c_str(), family.size());

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    HFONT font = CreateFontIndirectA(&request);
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    bool found = false;
    char chosen[LF_FACESIZE] = {};
    if (previous && GetTextFaceA(dc, LF_FACESIZE, chosen) > 0 && FontNameMatches(family, chosen)) {
        std::vector<unsigned char> face;
        if (ReadFontData(dc, 0, face)) {
            std::vector<unsigned char> collection;
            if (ReadFontData(dc, kCollectionTag, collection)) {
                const int index = FaceIndexInCollection(collection, face);
                found = index >= 0;
                source.data = std::move(collection);
                source.faceIndex = index;
            } else {
                found = true;
                source.data = std::move(face);
            }
        }
    }
    if (previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
    DeleteDC(dc);
    if (!found) source = FontSource{};
    return found;
}
