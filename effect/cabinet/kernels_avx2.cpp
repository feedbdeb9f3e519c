// The convolver's inner loops for AVX2; see kernels.h.
#define KERNELS_NAME kKernelsAvx2
#include "effect/cabinet/kernels.inc"
