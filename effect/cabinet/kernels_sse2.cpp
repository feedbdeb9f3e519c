// The convolver's inner loops for SSE2; see kernels.h.
#define KERNELS_NAME kKernelsSse2
#include "effect/cabinet/kernels.inc"
