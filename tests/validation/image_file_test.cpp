// Image files are read from beside the module, where anyone may put a file:
// a malformed one must be refused or decoded without undefined behaviour.
// Run under UndefinedBehaviorSanitizer by the asan tree.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/bitmap.h"

namespace {

TEST(ImageFiles, AnEmptyFirstImageDataChunkIsHandledSafely) {
    // A 1x1 PNG whose only image data chunk is empty (checksums are not read).
    const std::vector<unsigned char> png = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,                          // signature
        0x00, 0x00, 0x00, 0x0D, 'I', 'H', 'D', 'R', 0x00, 0x00, 0x00, 0x01,       // 1 wide
        0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 1 high, RGBA
        0x00, 0x00, 0x00, 0x00, 'I', 'D', 'A', 'T', 0x00, 0x00, 0x00, 0x00,       // empty IDAT
        0x00, 0x00, 0x00, 0x00, 'I', 'E', 'N', 'D', 0x00, 0x00, 0x00, 0x00};
    CBitmap* bitmap = CBitmap::Decode(png.data(), png.size());
    EXPECT_EQ(bitmap, nullptr);  // no pixel data at all
    if (bitmap) bitmap->forget();
}

TEST(ImageFiles, AChunkLongerThanTheFileIsRefusedBeforeDecoding) {
    // A chunk that claims about 2 GB in a file of a few dozen bytes: refused
    // by its length, before the decoder reserves memory for it.
    const std::vector<unsigned char> png = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,
        0x00, 0x00, 0x00, 0x0D, 'I', 'H', 'D', 'R', 0x00, 0x00, 0x00, 0x04,
        0x00, 0x00, 0x27, 0x03, 0x08, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x7F, 0xFF, 0xFF, 0xF0, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0x63, 0x60};
    EXPECT_EQ(CBitmap::Decode(png.data(), png.size()), nullptr);
}

}  // namespace
