// The VST module rendering the same input as the LV2 tests, loaded by path
// as a host loads it, so each LV2 result has a reference to equal.
#pragma once

#include <array>
#include <vector>

#include "effect/controls.h"
#include "plugin/lv2/lv2_ports.h"
#include "tests/support/guitar_phrase.h"
#include "tests/support/vst_reference.h"

namespace lv2test {

using Controls = std::array<float, lv2port::kControlCount>;

inline Controls DefaultControls() {
    Controls values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(kControls[i].default_value);
    return values;
}

using TestSignal = testing_support::GuitarPhrase<float>;

// The reference in the LV2 tests' terms: the control values set at once,
// output in blocks of 256 frames.
class VstReference : public testing_support::VstReference {
public:
    explicit VstReference(float rate = 48000.0f) : testing_support::VstReference(rate, 256) {}

    void Set(const Controls& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            testing_support::VstReference::Set(i, static_cast<double>(values[i]));
    }

    std::vector<float> Run(const std::vector<float>& left, const std::vector<float>& right) {
        return testing_support::VstReference::Run(left, right, 256);
    }
};

}  // namespace lv2test
