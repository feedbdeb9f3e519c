// Runtime layer describing the effect to the host: its sliders, texts and
// numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/samples.h"
#include "runtime/slider_record.h"

// A four-character code as one 32-bit number, the first character in the
// most significant byte, as unique identifiers are given.
constexpr std::int32_t FourCharId(char a, char b, char c, char d) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

class CZandrelDescription : public CZandrelSamples {
public:
    // [constructor only] Appends a slider record, sets its value to the default
    // and returns its host parameter index. A slider with a path offers the
    // files of that folder next to the module as its choices.
    std::int32_t DeclareSlider(std::int32_t slot, double* mirror, double default_value, double min_value,
                               double max_value, double step, const std::string& path, const std::string& label,
                               const std::string& name);
    // [constructor only] Appends an enumerated name to the last declared slider.
    void AppendSliderName(const std::string& text);
    // The text the slider declared last shows at its minimum, which means off.
    void SetSliderOffName(const std::string& text);

    std::vector<SliderRecord> sliders;  // declaration order = host parameter index
    std::string effect_name;
    std::string product_name;
    std::string vendor_name;
    std::string program_name;
    std::int32_t vendor_version = 0;
    std::int32_t unique_id = 0;
    std::int32_t io_channels = 0;  // audio inputs, and also outputs
    std::int32_t editor_width = 0;   // drawing size in pixels; no editor when 0
    std::int32_t editor_height = 0;

protected:
    CZandrelDescription() = default;
    ~CZandrelDescription() = default;
};
