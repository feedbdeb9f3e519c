// The block chain's pipelines with the noise gate, with 4-lane vectors; this file alone is built for its
// instruction set.
#define FAST_CHAIN_LANES 4
#define FAST_CHAIN_GATE 1
#include "effect/fast_chain_kernel.inc"

void fast_chain::RunGatedSpanAvx2(const ChainPlan& plan, SpanIo& io) noexcept { RunSpan(plan, io); }
