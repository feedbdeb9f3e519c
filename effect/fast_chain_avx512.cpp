// The block chain with 8-lane vectors; this file alone is built for its instruction set.
#define FAST_CHAIN_LANES 8
#include "effect/fast_chain_kernel.h"

void fast_chain::RunChunkAvx512(const ChainPlan& plan, ChunkIo& io) noexcept { RunChunk(plan, io); }
