// Canvas helpers for the drawing tests: where a canvas was drawn on, PNG
// encoding, and comparison with the golden images in tests/gui/data.
//
// To regenerate the goldens after a deliberate change to the drawing, run
//   BRUMHOLD_UPDATE_GOLDENS=1 ./gui_tests --gtest_filter='*Golden*'
// which writes each compared canvas as its golden instead of comparing, then
// look at the new images before committing them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/canvas.h"

namespace gui_testing {

// The pixels that differ from background: their bounding box (inclusive)
// and count; count 0 when there are none.
struct Ink {
    int left = 0, top = 0, right = -1, bottom = -1;
    int count = 0;
};
Ink InkOf(const Canvas& canvas, std::uint32_t background = 0xFF000000u);

// PNG bytes of width x height 0xAARRGGBB pixels.
std::vector<unsigned char> EncodePng(int width, int height, const std::vector<std::uint32_t>& pixels);

// Whether canvas matches data/<name>.png, every channel of every pixel
// within tolerance.
::testing::AssertionResult MatchesGolden(const Canvas& canvas, const std::string& name, int tolerance = 2);

}  // namespace gui_testing
