#include "support/test_images.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/os/embedded_resources.h"

namespace testing_support {

std::vector<unsigned char> Png(int width, int height, std::uint32_t (*colour)(int x, int y)) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = colour(x, y);
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(c >> 16);
            p[1] = static_cast<unsigned char>(c >> 8);
            p[2] = static_cast<unsigned char>(c);
            p[3] = static_cast<unsigned char>(c >> 24);
        }
    }
    std::vector<unsigned char> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<unsigned char>*>(context);
            auto* bytes = static_cast<unsigned char*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

void RegisterTestPanelImages() {
    static const std::vector<unsigned char> skin = Png(736, 312, [](int, int) { return 0xFF000000u | kSkinColour; });
    static const std::vector<unsigned char> knob = Png(64, 2048, [](int, int y) {
        return 0xFF000000u | kKnobFrameColour | static_cast<std::uint32_t>(y / 64);
    });
    static const std::vector<unsigned char> lever = Png(40, 80, [](int, int y) {
        return 0xFF000000u | (y < 40 ? kSwitchUpColour : kSwitchDownColour);
    });
    os::RegisterEmbeddedResource(0, skin.data(), skin.size());
    os::RegisterEmbeddedResource(1, knob.data(), knob.size());
    static const std::vector<unsigned char> rig = Png(736, 312, [](int, int) { return 0xFF000000u | kRigColour; });
    os::RegisterEmbeddedResource(2, lever.data(), lever.size());
    os::RegisterEmbeddedResource(3, rig.data(), rig.size());
}

}  // namespace testing_support
