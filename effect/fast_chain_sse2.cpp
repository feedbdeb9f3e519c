// The block chain with 2-lane vectors; this file alone is built for its instruction set.
#define FAST_CHAIN_LANES 2
#include "effect/fast_chain_kernel.h"

void fast_chain::RunChunkSse2(const ChainPlan& plan, ChunkIo& io) noexcept { RunChunk(plan, io); }
