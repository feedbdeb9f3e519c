// The convolver's inner loops for SSE2; see kernels.h.
#define KERNELS_NAME kKernelsSse2
#define KERNELS_LANES 2
#define KERNELS_HEAD_BLOCK 8
#include "effect/cabinet/kernels.inc"
