// How loud a cabinet makes the preamp's output: the response's power gain
// weighted by the preamp's output spectrum (a second-order high-pass at
// 80 Hz, a second-order low-pass at 4 kHz and a first-order one at 5 kHz,
// the shape the factory presets' renders of the DI phrases have on
// average) and the loudness meters' K-weighting (a +4 dB shelf above about
// 2 kHz, a high-pass at 38 Hz). A user IR scaled to the built-in cabinets'
// mean gain plays as loud as they do, at any sample rate, within 1 LU
// however its response is coloured (tests/cabinet/normalise_test.cpp).
#pragma once

#include <vector>

namespace cabinet {

// [ui thread] The weighted power gain of an IR sampled at sample_rate: the
// weighted mean of |H(f)|^2 over a grid of at least 16384 points (the IR's
// first 2^17 taps at most). 0 for a silent IR. Only + - * / and sqrt, so the
// same on every build.
double WeightedPowerGain(const std::vector<double>& taps, double sample_rate);

// The built-in cabinets' mean weighted power gain (at their own rate).
double BuiltinPowerGain();

// The factor that brings an IR's weighted power gain (or a weighted power
// gain itself) to the built-ins' mean; 1 for a silent IR.
double NormalisingGain(const std::vector<double>& taps, double sample_rate);
double NormalisingGain(double power);

}  // namespace cabinet
