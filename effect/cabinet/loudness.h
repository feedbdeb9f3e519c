// How loud a cabinet makes a guitar amplifier's output: the response's
// power gain weighted by an amplifier's output spectrum (a second-order
// high-pass at 80 Hz, a first-order low-pass at 1 kHz) and the loudness
// meters' K-weighting (a +4 dB shelf above about 2 kHz, a high-pass at
// 38 Hz). The built-in cabinets are made with this gain at one, so an IR
// scaled to it plays as loud as they do, at any sample rate.
#pragma once

#include <vector>

namespace cabinet {

// [ui thread] The weighted power gain of an IR sampled at sample_rate: the
// weighted mean of |H(f)|^2 over a grid of at least 16384 points (the IR's
// first 2^17 taps at most). 0 for a silent IR. Only + - * / and sqrt, so the
// same on every build.
double WeightedPowerGain(const std::vector<double>& taps, double sample_rate);

// The factor that brings the IR's weighted power gain to one; 1 for a
// silent IR.
double NormalisingGain(const std::vector<double>& taps, double sample_rate);

}  // namespace cabinet
