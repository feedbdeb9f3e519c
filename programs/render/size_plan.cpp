/*
 * Estimates an output's size before rendering and picks a container able to state it. PlannedBytes
 * gives the estimate and ThirtyTwoBitLimit the limit; FittingContainer weighs one against the
 * other and returns a container or throws Failure. The largest 64-bit value stands for a length
 * that is unknown or too large to count.
 */
#include "programs/render/size_plan.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "programs/render/failure.h"
#include "programs/render/text.h"

namespace render {

namespace {

// Room for the header and the chunks libsndfile adds on its own (format,
// fact, peak), beyond the metadata counted.
constexpr std::uint64_t kHeaderBytes = 4096;

std::string Size(std::uint64_t bytes) {
    constexpr double kMiB = 1024.0 * 1024.0, kGiB = kMiB * 1024.0;
    char text[32];
    const auto size = static_cast<double>(bytes);
    if (size >= kGiB)
        std::snprintf(text, sizeof text, "%.1f GiB", size / kGiB);
    else if (size >= kMiB)
        std::snprintf(text, sizeof text, "%.1f MiB", size / kMiB);
    else
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

}  // namespace

std::uint64_t ThirtyTwoBitLimit() {
    constexpr std::uint64_t kLimit = 0xFFFFFFFFull;
    const char* lowered = std::getenv("BRUMHOLD_RENDER_SIZE_LIMIT");
    if (!lowered) return kLimit;
    std::optional<double> bytes = ParsePlainNumber(lowered);
    // The variable can lower the limit but not raise it: text that is no plain number, a negative
    // value or one too large leaves 4294967295. A fraction is cut off, so "1000.5" gives 1000.
    if (!bytes || *bytes < 0 || *bytes >= static_cast<double>(kLimit)) return kLimit;
    return static_cast<std::uint64_t>(*bytes);
}

std::uint64_t PlannedBytes(std::uint64_t frames, int channels, SampleFormat format, std::uint64_t metadataBytes) {
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(SampleBytes(format));
    // Dividing the room by frameBytes tests the product before it is computed, since an overflow
    // would wrap to a small size that seems to fit. At 6 bytes a frame and no metadata, 48000
    // frames plan as 288000 + 4096 = 292096.
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - metadataBytes - kHeaderBytes;
    // A length no file has (a stream that does not say its length) plans as the most there is.
    if (frameBytes == 0 || frames > room / frameBytes) return std::numeric_limits<std::uint64_t>::max();
    return frames * frameBytes + metadataBytes + kHeaderBytes;
}

Container FittingContainer(Container input, SampleFormat format, std::uint64_t plannedBytes, std::uint64_t limit) {
    // An RF64 input whose render fits becomes plain WAV, as it needs no 64-bit sizes; a plan equal
    // to the limit still fits.
    if (plannedBytes <= limit) return input == Container::Rf64 ? Container::Wav : input;
    switch (input) {
        case Container::Wav:
        case Container::WavEx:
        case Container::Rf64:
            return Container::Rf64;
        case Container::Aiff: {
            std::string hint = SampleBytes(format) > 3 ? "; --format pcm24 takes less" : "";
            throw Failure("the output would take " + Size(plannedBytes) + ", more than the " + Size(limit + 1) +
                          " an AIFF file can hold; nothing was rendered (a WAV or FLAC copy of the input renders "
                          "without this limit" +
                          hint + ")");
        }
        case Container::Flac:
            return Container::Flac;
    }
    return input;
}

}  // namespace render
