#include "runtime/conventions.h"

#include <limits>

std::int32_t ToInt(double x) noexcept {
    double biased = std::trunc(x < 0.0 ? x - 0.0001 : x + 0.0001);
    constexpr double kLow = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    constexpr double kHigh = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    if (!(biased >= kLow && biased <= kHigh)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(biased);
}

bool IsEqual(double a, double b) noexcept {
    double d = a - b;
    return d < 0.00001 && d > -0.00001;
}
