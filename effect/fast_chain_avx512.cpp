// The block chain with 8-lane vectors; this file alone is built for its instruction set.
#define FAST_CHAIN_LANES 8
#include "effect/fast_chain_kernel.inc"

void fast_chain::RunSpanAvx512(const ChainPlan& plan, SpanIo& io) noexcept { RunSpan(plan, io); }

void fast_chain::FinishAvx512(const double* const* tone, double* left, double* right, int count, double gain,
                          bool stereo) noexcept {
    Finish(tone, left, right, count, gain, stereo);
}
