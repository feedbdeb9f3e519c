// Drawing services over the wrapper: each works on the drawing context of
// the paint in progress and does nothing, returning 0, outside a paint or
// with a null wrapper. Coordinates are surface pixels; colours are bytes.
#pragma once

#include "platform/vst/aeffect.h"

class CHostex;

// [ui thread, inside a paint] 3 turns antialiasing on, anything else off.
VstInt32 HostexSetDrawMode(CHostex* wrapper, VstInt32 mode);
// [ui thread, inside a paint] Canvas pixels per panel pixel: the editor's
// scale; 1 outside a paint.
double HostexDrawScale(CHostex* wrapper);
VstInt32 HostexSetFillColor(CHostex* wrapper, int red, int green, int blue, int alpha);
VstInt32 HostexSetFrameColor(CHostex* wrapper, int red, int green, int blue, int alpha);
VstInt32 HostexSetFontColor(CHostex* wrapper, int red, int green, int blue, int alpha);
VstInt32 HostexMoveTo(CHostex* wrapper, double x, double y);
VstInt32 HostexLineTo(CHostex* wrapper, double x, double y);
// Styles: 0 outline, 1 filled, 2 filled and outlined.
VstInt32 HostexDrawRect(CHostex* wrapper, double left, double top, double right, double bottom, VstInt32 style);
VstInt32 HostexDrawEllipse(CHostex* wrapper, double left, double top, double right, double bottom, VstInt32 style);
VstInt32 HostexDrawArc(CHostex* wrapper, double left, double top, double right, double bottom, double startAngle,
                       double endAngle, VstInt32 style);
VstInt32 HostexDrawPoint(CHostex* wrapper, double x, double y, int red, int green, int blue, int alpha);
// Pixel reads are not supported: always opaque black.
VstInt32 HostexGetPoint(CHostex* wrapper, double x, double y, VstInt32* red, VstInt32* green, VstInt32* blue,
                        VstInt32* alpha);

// Text: the font for following text, found in the wrapper's font cache by
// face (ignoring case) or added to it.
VstInt32 HostexSelectFont(CHostex* wrapper, const char* face, VstInt32 size, VstInt32 style);
// Alignment: 0 left, 1 centred, 2 right. The opaque flag is ignored.
VstInt32 HostexDrawString(CHostex* wrapper, const char* text, double left, double top, double right, double bottom,
                          VstInt32 opaque, VstInt32 alignment);
VstInt32 HostexDrawStringInRect(CHostex* wrapper, const char* text, double left, double top, double right,
                                double bottom, VstInt32 alignment, VstInt32 antialias);
VstInt32 HostexDrawStringAt(CHostex* wrapper, const char* text, double x, double y, VstInt32 antialias);
// Width in pixels; -1 for a null text or a font that cannot be realised; 0
// outside a paint.
double HostexStringWidth(CHostex* wrapper, const char* text);
VstInt32 HostexFontSize(CHostex* wrapper);
// [ui thread, inside a paint or not] 1 when the font of that face and style
// can draw the character (a code point) with a glyph of its own, or when no
// such font is installed and no text of it is drawn at all; 0 otherwise.
VstInt32 HostexFontDrawsCharacter(const char* face, VstInt32 style, VstInt32 character);

// Images: a holder keeps one reference to a bitmap, or none.
struct HostexImage;
HostexImage* HostexNewImage();
VstInt32 HostexDeleteImage(HostexImage* holder);
// [ui thread] The embedded image with that number (or name); true when it is
// wider and taller than 0 pixels, otherwise the holder is left empty.
VstInt32 HostexLoadImageResource(HostexImage* holder, VstInt32 number);
VstInt32 HostexLoadImageNamedResource(HostexImage* holder, const char* name);
// [ui thread] Decodes the image file at path (bytes widened one by one).
VstInt32 HostexLoadImageFile(HostexImage* holder, const char* path);
double HostexImageWidth(HostexImage* holder);
double HostexImageHeight(HostexImage* holder);
// [ui thread, inside a paint] Copies (right - left) x (bottom - top) pixels
// from (sourceX, sourceY) of the image to (left, top), unscaled.
VstInt32 HostexDrawImage(HostexImage* holder, CHostex* wrapper, double left, double top, double right,
                         double bottom, double sourceX, double sourceY);
VstInt32 HostexDrawImageAlphaBlend(HostexImage* holder, CHostex* wrapper, double left, double top, double right,
                                   double bottom, double sourceX, double sourceY, int alpha);
VstInt32 HostexDrawImageTransparent(HostexImage* holder, CHostex* wrapper, double left, double top, double right,
                                    double bottom, double sourceX, double sourceY);
VstInt32 HostexGetTransparentColor(HostexImage* holder, VstInt32* red, VstInt32* green, VstInt32* blue,
                                   VstInt32* alpha);
VstInt32 HostexSetTransparentColor(HostexImage* holder, int red, int green, int blue, int alpha);
VstInt32 HostexGetNoAlpha(HostexImage* holder, VstInt32* flag);
VstInt32 HostexSetNoAlpha(HostexImage* holder, VstInt32 flag);
