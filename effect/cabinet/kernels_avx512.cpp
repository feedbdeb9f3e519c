// The convolver's inner loops for AVX512; see kernels.h.
#define KERNELS_NAME kKernelsAvx512
#define KERNELS_LANES 8
#define KERNELS_HEAD_BLOCK 32
#include "effect/cabinet/kernels.inc"
