// The value conventions effect code and the runtime share wherever a double
// becomes an integer, two doubles are compared or a loop repeats.
#pragma once

#include <cmath>
#include <cstdint>

// Integer conversion: bias 0.0001 away from zero, then truncate. NaN and
// values outside the int32 range give INT32_MIN.
std::int32_t ToInt(double x) noexcept;

// Tolerant equality: the difference lies strictly within +-0.00001.
bool IsEqual(double a, double b) noexcept;

// Minimum and maximum as C's fmin and fmax: a NaN operand yields the other.
inline double Min(double a, double b) noexcept { return std::fmin(a, b); }
inline double Max(double a, double b) noexcept { return std::fmax(a, b); }

constexpr long kLoopCap = 1000000;

// A loop whose body runs first and whose condition decides whether it
// repeats; body() returns that condition. Stops after kLoopCap passes.
template <class Body>
void RepeatWhile(Body body) {
    for (long pass = 0; pass < kLoopCap; ++pass)
        if (!body()) return;
}

// A loop that runs a computed number of times: the count truncated toward
// zero (no bias), none below 1, at most kLoopCap.
template <class Body>
void RepeatCount(double count, Body body) {
    if (!(count >= 1.0)) return;
    long passes = count >= static_cast<double>(kLoopCap) ? kLoopCap : static_cast<long>(count);
    for (long pass = 0; pass < passes; ++pass) body();
}
