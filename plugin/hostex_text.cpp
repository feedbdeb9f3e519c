// Text services and the wrapper's cache of font descriptions.
#include <cstring>

#include "platform/gui/draw_context.h"
#include "platform/gui/font_face.h"
#include "plugin/chostex.h"
#include "plugin/hostex_drawing.h"

namespace {

// Compares face names by length, then byte by byte with only A-Z folded, so "Arial" matches
// "ARIAL" while bytes outside ASCII must be identical.
bool SameFace(const std::string& a, const char* b) {
    // Equal lengths keep b[i] within the string in the loop below.
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// 1 centres and 2 aligns right; 0 and every other value fall back to left.
CHoriTxtAlign AlignOf(VstInt32 alignment) {
    return alignment == 1 ? kCenterText : alignment == 2 ? kRightText : kLeftText;
}

}  // namespace

// Looks the face up in the wrapper's cache, newest entry first, and adds a description on a miss.
// Returns 0 only without a context; a null face is treated as the empty name.
VstInt32 HostexSelectFont(CHostex* wrapper, const char* face, VstInt32 size, VstInt32 style) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    if (!face) face = "";
    for (auto it = wrapper->fontCache.rbegin(); it != wrapper->fontCache.rend(); ++it) {
        if (SameFace((*it)->getName(), face)) {
            context->setFont(*it, size, style);
            return 1;
        }
    }
    // Size and style stay 0 here because setFont receives them on each call, so one cached entry
    // serves a face at every size and style.
    auto* font = new CFontDesc(face, 0, 0);
    wrapper->fontCache.push_back(font);
    context->setFont(font, size, style);
    return 1;
}

// Forwards with antialiasing fixed on; the unnamed argument has no effect.
VstInt32 HostexDrawString(CHostex* wrapper, const char* text, double left, double top, double right, double bottom,
                          VstInt32, VstInt32 alignment) {
    return HostexDrawStringInRect(wrapper, text, left, top, right, bottom, alignment, 1);
}

VstInt32 HostexDrawStringInRect(CHostex* wrapper, const char* text, double left, double top, double right,
                                double bottom, VstInt32 alignment, VstInt32 antialias) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context || !text) return 0;
    context->drawString(text, CRect{left, top, right, bottom}, AlignOf(alignment), antialias != 0);
    return 1;
}

VstInt32 HostexDrawStringAt(CHostex* wrapper, const char* text, double x, double y, VstInt32 antialias) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context || !text) return 0;
    context->drawStringAt(text, CPoint{x, y}, antialias != 0);
    return 1;
}

// Returns 0 without a context, which is tested first, and -1 for null text.
double HostexStringWidth(CHostex* wrapper, const char* text) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    if (!text) return -1;
    return context->getStringWidth(text);
}

VstInt32 HostexFontSize(CHostex* wrapper) {
    CDrawContext* context = ContextOf(wrapper);
    if (!context) return 0;
    // The cast drops any fraction: 11.5 would give 11.
    return static_cast<VstInt32>(context->getFontSize());
}

VstInt32 HostexFontDrawsCharacter(const char* face, VstInt32 style, VstInt32 character) {
    // Refused before the cast below, which would turn -1 into 0xFFFFFFFF.
    if (character < 0) return 0;
    const std::shared_ptr<FontFace> font = FontFace::Get(face ? face : "", style);
    // With no font object the answer is 1, and hasGlyph is not called.
    return !font || font->hasGlyph(static_cast<char32_t>(character)) ? 1 : 0;
}
