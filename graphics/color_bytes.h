// Colour components 0..1 as the bytes the drawing services take.
#pragma once

#include <cmath>

// x = c * 255, biased 0.0001 away from zero, truncated, clamped to 0..255.
inline int ColorByte(double c) {
    double x = c * 255.0;
    x = std::trunc(x >= 0 ? x + 0.0001 : x - 0.0001);
    if (!(x > 0)) return 0;  // NaN too
    return x > 255 ? 255 : static_cast<int>(x);
}
