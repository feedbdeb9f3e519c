// The block chain's pipelines with the noise gate, with 2-lane vectors; this file alone is built for its
// instruction set.
#define FAST_CHAIN_LANES 2
#define FAST_CHAIN_GATE 1
#include "effect/fast_chain_kernel.inc"

void fast_chain::RunGatedSpanSse2(const ChainPlan& plan, SpanIo& io) noexcept { RunSpan(plan, io); }
