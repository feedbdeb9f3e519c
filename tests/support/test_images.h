// Small panel images for tests, registered as the module's embedded images
// 0 to 3 with the panel's sizes. Every knob frame k is filled with the
// colour 0x00F000 + k, so a drawn canvas tells which frame was chosen.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

constexpr std::uint32_t kSkinColour = 0x203040;
constexpr std::uint32_t kKnobFrameColour = 0x00F000;  // plus the frame index
constexpr std::uint32_t kSwitchUpColour = 0xFF0000;   // frame 0
constexpr std::uint32_t kSwitchDownColour = 0x0000FF; // frame 1
constexpr std::uint32_t kRigColour = 0x402010;        // the rig page's background

// A PNG whose pixel (x, y) is colour(x, y) as 0xAARRGGBB.
std::vector<unsigned char> Png(int width, int height, std::uint32_t (*colour)(int x, int y));

// Registers the four images once per process.
void RegisterTestPanelImages();

}  // namespace testing_support
