/*
 * Passes the samples to libebur128 for the loudness and scans them for the peak, filling in the
 * result only after the library calls have succeeded.
 */
#include "host/voicing/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace voicing {

bool Measure(const std::vector<float>& samples, double rate, Loudness& out) {
    // Written as a negation so that NaN is refused too, before the cast to an integer.
    if (!(rate >= 1) || rate > 1e6) return false;
    ebur128_state* state = ebur128_init(1, static_cast<unsigned long>(rate), EBUR128_MODE_I);
    if (!state) return false;
    double lufs = 0;
    const bool ok = ebur128_add_frames_float(state, samples.data(), samples.size()) == EBUR128_SUCCESS &&
                    ebur128_loudness_global(state, &lufs) == EBUR128_SUCCESS;
    ebur128_destroy(&state);
    if (!ok) return false;
    out.lufs = lufs;
    out.peak = 0;
    for (float v : samples) out.peak = std::max(out.peak, static_cast<double>(std::fabs(v)));
    return true;
}

}  // namespace voicing
