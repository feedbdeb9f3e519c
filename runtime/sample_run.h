// The length of the runs of frames the processing loops hand an effect's
// block form (ProcessSampleRun): the host's buffers are taken a run at a time, at
// most this many frames each. A header of its own, so that effect kernels
// size their buffers by it without the runtime object's headers.
#pragma once

#include <cstdint>

constexpr std::int32_t kSampleRunFrames = 256;
