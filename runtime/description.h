// Runtime layer describing the effect to the host: its sliders, texts and
// numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/samples.h"
#include "runtime/slider_record.h"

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
