// The one-shot resampler an impulse response goes through when it is loaded
// and again when the session's rate changes: a Kaiser-windowed sinc read at
// each output sample's exact position in the input, its cutoff set by the
// lower of the two rates. The same doubles come out on every build: the
// kernel's sine and Bessel function are our own, from + - * / and sqrt.
#pragma once

#include <vector>

namespace cabinet {

// The rates Resample takes, in hertz.
inline constexpr double kLowestRate = 8000.0, kHighestRate = 768000.0;

// [ui thread] `in`, sampled at from_rate, at to_rate: round(n * to / from)
// samples, sample 0 of the output at the instant of input sample 0 (no
// delay, so an impulse response's onset stays at its start). Amplitudes are
// kept: a sine in the passband comes out at its input level, so a response
// resampled from f1 to f2 gains f2 / f1 in level, which its caller scales
// back. Equal rates return `in` unchanged; a rate outside kLowestRate to
// kHighestRate (or not a number) returns an empty vector.
std::vector<double> Resample(const std::vector<double>& in, double from_rate, double to_rate);

// [any thread] The kernel's own routines, accurate to about 1e-15 relative:
// sin(pi x) for any finite x, and the modified Bessel function I0(x) for
// 0 <= x <= 30.
double SinPi(double x);
double BesselI0(double x);

}  // namespace cabinet
