// The sample section over a run of frames: the same results as the plain
// chain frame by frame (process_frame), computed a chunk at a time with the
// widest vectors the processor has.
#pragma once

#include "effect/coefficients.h"
#include "effect/output_level.h"
#include "effect/sample_chain.h"

namespace fast_chain {

enum class Isa : int { kSse2 = 0, kAvx2 = 1, kAvx512 = 2 };

// Whether this processor (and its system) runs the instruction set.
bool IsaAvailable(Isa isa) noexcept;
// The set the block chain uses: the widest available, unless chosen.
Isa SelectedIsa() noexcept;
// [any thread] Chooses the set; one the processor lacks is ignored.
void SelectIsa(Isa isa) noexcept;
const char* IsaName(Isa isa) noexcept;

// [audio thread] Runs frames through the sample section in place: left and
// right hold the inputs and receive the clipped outputs, exactly as
// process_frame gives them one frame after another with level.Next() as
// each frame's gain. Unclipped, they receive the outputs at their level
// before the clip (for a stage that comes between the two).
void process_block(const Coefficients& k, OutputLevel& level, ChannelState& left_state, ChannelState& right_state,
                   double* left, double* right, int frames, bool clipped = true) noexcept;

// [audio thread] The clip alone, in place on both channels, with the widest
// vectors: clip_output of every sample, for what comes after an unclipped
// process_block.
void clip_block(double* left, double* right, int frames) noexcept;

}  // namespace fast_chain
