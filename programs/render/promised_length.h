// How many frames a WAV or AIFF file's header promises. libsndfile reads a
// cut-off file up to where it ends and says nothing, so the header's own
// count is what shows that the recording was cut short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace render {

// The frames the header promises: a WAV file's data chunk size over its
// frame size (plain PCM or float data only), an AIFF file's frame count.
// Nothing when the file is neither, the header does not say, or it says 0
// or the all-ones size of a recording that was never finished.
std::optional<std::int64_t> PromisedFrames(const std::string& path);

}  // namespace render
