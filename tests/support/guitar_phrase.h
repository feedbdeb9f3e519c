// A short guitar-like phrase for comparing a format's output with the VST
// module's: decaying partials, the right channel another note, loud enough
// to drive the stages. Every sample is a float's value, so renders in both
// precisions start from the same input.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace testing_support {

template <class Sample>
struct GuitarPhrase {
    std::vector<Sample> left, right;
    explicit GuitarPhrase(std::size_t frames = 6000, double rate = 48000.0) {
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double envelope = std::exp(-6.0 * t);
            left.push_back(static_cast<float>(0.6 * envelope * (std::sin(2 * std::numbers::pi * 110 * t) +
                                                                0.4 * std::sin(2 * std::numbers::pi * 330 * t))));
            right.push_back(static_cast<float>(0.5 * envelope * std::sin(2 * std::numbers::pi * 147 * t)));
        }
    }
};

}  // namespace testing_support
