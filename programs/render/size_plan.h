// Whether a render fits its container. WAV and AIFF count their sizes in 32
// bits, so a file past 4 GiB cannot say how long it is: a WAV render that
// would pass it is written as RF64 (WAV with 64-bit sizes), and an AIFF one
// is refused before any work is done. The choice is made from the planned
// length up front, which the length of the input and the tail fix.
#pragma once

#include <cstdint>
#include <string>

#include "programs/render/audio_file.h"

namespace render {

// The most bytes a file with 32-bit sizes holds. BRUMHOLD_RENDER_SIZE_LIMIT
// (a byte count) lowers it, so that tests can reach it with small files.
std::uint64_t ThirtyTwoBitLimit();

// The bytes an output will take: its samples, plus its header and the
// metadata carried over from the input.
std::uint64_t PlannedBytes(std::uint64_t frames, int channels, SampleFormat format, std::uint64_t metadataBytes);

// The container to write for an input of the given container, RF64 for a
// WAV render past limit. Throws Failure for an AIFF render past it.
Container FittingContainer(Container input, SampleFormat format, std::uint64_t plannedBytes, std::uint64_t limit);

}  // namespace render
