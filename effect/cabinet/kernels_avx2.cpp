// The convolver's inner loops for AVX2; see kernels.h.
#define KERNELS_NAME kKernelsAvx2
#define KERNELS_LANES 4
#define KERNELS_HEAD_BLOCK 16
#include "effect/cabinet/kernels.inc"
