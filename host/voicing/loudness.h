// A render's loudness as a player compares presets by it: integrated
// loudness after EBU R 128 (K-weighted, gated; libebur128) and the sample
// peak, which the output's hard clip at 0.99 bounds.
#pragma once

#include <vector>

namespace voicing {

struct Loudness {
    double lufs = 0;  // integrated loudness, LUFS; -HUGE_VAL for silence
    double peak = 0;  // largest magnitude, linear
};

// Mono samples at rate. False (with nothing measured) when libebur128 can
// take neither.
bool Measure(const std::vector<float>& samples, double rate, Loudness& out);

}  // namespace voicing
