// The block chain with 4-lane vectors; this file alone is built for its instruction set.
#define FAST_CHAIN_LANES 4
#include "effect/fast_chain_kernel.inc"

void fast_chain::RunSpanAvx2(const ChainPlan& plan, SpanIo& io) noexcept { RunSpan(plan, io); }

void fast_chain::FinishAvx2(const double* const* tone, double* left, double* right, int count, double gain,
                          bool stereo) noexcept {
    Finish(tone, left, right, count, gain, stereo);
}
