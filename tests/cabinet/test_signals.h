// Signals and IRs for the cabinet tests, made from + - * / alone so that
// every build makes the same doubles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cabinet_test {

// Uniform noise in [-1, 1) from a linear congruential generator.
inline std::vector<double> Noise(std::size_t frames, std::uint32_t seed) {
    std::vector<double> v(frames);
    for (double& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    }
    return v;
}

// A cabinet-like IR: noise under a decay to about -60 dB at its end.
inline std::vector<double> DecayingIr(std::size_t taps, std::uint32_t seed = 7) {
    std::vector<double> h = Noise(taps, seed);
    const double step = 1.0 - 6.9 / static_cast<double>(taps + 1);
    double gain = 1.0;
    for (double& t : h) {
        t *= gain;
        gain *= step;
    }
    return h;
}

}  // namespace cabinet_test
