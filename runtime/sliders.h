// Runtime layer of slider values: 128 doubles indexed by slider number,
// shared by the user-interface and audio threads.
#pragma once

#include <array>

#include "runtime/conventions.h"
#include "runtime/hostex_link.h"
#include "runtime/shared_value.h"

constexpr int kSliderSlots = 128;

class CZandrelSliders : public CZandrelHostex {
public:
    // [any thread] The slider-change section.
    virtual void OnSlider() {}

    // The slider value at slot ToInt(x) & 127.
    Shared<double>& SliderCell(double x) noexcept { return slider_values[static_cast<unsigned>(ToInt(x)) & 127u]; }

    std::array<Shared<double>, kSliderSlots> slider_values{};

protected:
    CZandrelSliders() = default;
    ~CZandrelSliders() = default;
};
