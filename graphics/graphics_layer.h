// Runtime layer of drawing state: the drawing variables effect code reads and
// writes, the pen, and the image slots. Used on the user-interface thread only.
#pragma once

#include <cstdint>
#include <map>

#include "graphics/fonts_layer.h"

struct HostexImage;

struct ImageSlot {
    HostexImage* holder = nullptr;  // null until the first load attempt
    double width = 0;
    double height = 0;
};

class CZandrelGraphics : public CZandrelFonts {
public:
    // Zeroes the drawing variables that belong to the effect's variable block.
    void ClearDrawingVariables() noexcept {
        color_r = color_g = color_b = color_a = 0.0;
        surface_width = surface_height = clear_color = 0.0;
        snap_buttons = snap_x = snap_y = 0.0;
        snap_wheel = snap_wheel_x = snap_wheel_y = snap_wheel_buttons = 0.0;
    }

    // [ui thread] Loads the slot's image on its first use: the embedded
    // image of that number, else the file the file table names next to the
    // module; a failure is logged once and never retried.
    void EnsureImage(double slot);
    // The slot's size, 0 x 0 when not loaded.
    void ImageSize(double slot, double& width, double& height);
    // [inside a paint] The whole image at the pen, or a source rectangle at
    // (x, y) (which becomes the pen); an error mark where the draw fails.
    void BlitImage(double slot);
    void BlitImageRect(double slot, double x, double y, double sourceX, double sourceY, double width, double height);
    // [inside a paint] A rectangle filled with the drawing colour (color_r,
    // color_g, color_b, color_a, each 0..1), blended over what is there.
    void FillRect(double left, double top, double right, double bottom);
    // [inside a paint] Canvas pixels per panel pixel (the editor's scale), so
    // that a shape can be laid out in the canvas's own pixels; 1 elsewhere.
    double DrawScale() const;
    // [inside a paint] Text in the font last set by SetFontSlot and the
    // drawing colour, clipped to the rectangle and centred in it vertically;
    // alignment 0 left, 1 centred, 2 right.
    void DrawTextInRect(const char* text, double left, double top, double right, double bottom, int alignment);
    // [inside a paint] The width of the text in that font, in panel pixels;
    // below 0 when the font cannot be measured.
    double TextWidth(const char* text);

    // The drawing colour as red, green and blue (each 0..1) and alpha.
    void SetColor(const double (&rgb)[3], double alpha = 1.0) {
        color_r = rgb[0];
        color_g = rgb[1];
        color_b = rgb[2];
        color_a = alpha;
    }

    double color_r = 0.0, color_g = 0.0, color_b = 0.0, color_a = 0.0;
    double surface_width = 0.0, surface_height = 0.0;
    double clear_color = 0.0;  // packed red + 256 green + 65536 blue; 0 = no fill
    double snap_buttons = 0.0, snap_x = 0.0, snap_y = 0.0;
    // Whole wheel notches since the last pass (up positive), where the last
    // of them turned and the mouse_buttons bits at the time.
    double snap_wheel = 0.0, snap_wheel_x = 0.0, snap_wheel_y = 0.0, snap_wheel_buttons = 0.0;
    double pen_x = 0.0, pen_y = 0.0;
    // True while the drawing section takes an interaction step: the drawing
    // calls above then draw nothing.
    bool drawing_muted = false;

    std::map<std::int32_t, ImageSlot> image_slots;

protected:
    CZandrelGraphics() = default;
    ~CZandrelGraphics();

private:
    void DrawSlot(ImageSlot& slot, double x, double y, double width, double height, double sourceX, double sourceY);
};
