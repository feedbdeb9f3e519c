// A font description: a face name with a size and style, shared by
// reference. Whether the face exists among the installed fonts is found out
// when text is measured or drawn with it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/reference_counted.h"

class CFontDesc : public CBaseObject {
public:
    CFontDesc(const char* name, double size = 0, std::int32_t style = 0)
        : name_(name ? name : ""), size_(size), style_(style) {}

    const std::string& getName() const { return name_; }
    double getSize() const { return size_; }
    std::int32_t getStyle() const { return style_; }
    void setSize(double size) { size_ = size; }
    void setStyle(std::int32_t style) { style_ = style; }

private:
    std::string name_;
    double size_;
    std::int32_t style_;
};
