// The convolver's inner loops for AVX512; see kernels.h.
#define KERNELS_NAME kKernelsAvx512
#include "effect/cabinet/kernels.inc"
