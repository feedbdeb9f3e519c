#include <string>

#include "graphics/graphics_layer.h"
#include "plugin/hostex_drawing.h"
#include "runtime/paths.h"

CZandrelGraphics::~CZandrelGraphics() {
    for (auto& [number, slot] : image_slots) HostexDeleteImage(slot.holder);
}

void CZandrelGraphics::EnsureImage(double number) {
    std::int32_t key = ToInt(number);
    ImageSlot& slot = image_slots[key];
    if (slot.holder) return;  // loaded before, or failed for good
    auto entry = file_table.find(key);
    if (entry == file_table.end()) return;

    slot.holder = HostexNewImage();
    slot.width = slot.height = 0;
    if (HostexLoadImageResource(slot.holder, key)) {
        slot.width = HostexImageWidth(slot.holder);
        slot.height = HostexImageHeight(slot.holder);
        return;
    }
    std::string path = ModuleRelativePath(entry->second);
    HostexDeleteImage(slot.holder);
    slot.holder = HostexNewImage();
    if (HostexLoadImageFile(slot.holder, path.c_str())) {
        slot.width = HostexImageWidth(slot.holder);
        slot.height = HostexImageHeight(slot.holder);
        return;
    }
    LogLine(("Unable to load: " + path).c_str());
}

void CZandrelGraphics::ImageSize(double number, double& width, double& height) {
    EnsureImage(number);
    const ImageSlot& slot = image_slots[ToInt(number)];
    width = slot.width;
    height = slot.height;
}

void CZandrelGraphics::DrawSlot(ImageSlot& slot, double x, double y, double width, double height, double sourceX,
                                double sourceY) {
    if (drawing_muted) return;
    if (HostexDrawImage(slot.holder, wrapper, x, y, x + width, y + height, sourceX, sourceY)) return;
    // Error mark over the destination.
    HostexSetFillColor(wrapper, 255, 0, 0, 255);
    HostexDrawRect(wrapper, x, y, x + width, y + height, 1);
    HostexSetFontColor(wrapper, 255, 255, 0, 255);
    HostexDrawString(wrapper, "ERROR", x, y, x + width, y + height, 0, 1);
}

void CZandrelGraphics::BlitImage(double number) {
    EnsureImage(number);
    ImageSlot& slot = image_slots[ToInt(number)];
    DrawSlot(slot, pen_x, pen_y, slot.width, slot.height, 0, 0);
}

void CZandrelGraphics::BlitImageRect(double number, double x, double y, double sourceX, double sourceY, double width,
                                     double height) {
    EnsureImage(number);
    ImageSlot& slot = image_slots[ToInt(number)];
    pen_x = x;
    pen_y = y;
    DrawSlot(slot, x, y, width, height, sourceX, sourceY);
}
