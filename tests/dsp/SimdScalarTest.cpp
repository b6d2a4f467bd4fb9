// The vector layer's plain fallback, for compilers without SSE2, against the same scalar forms.
#define AYTUMBO_SIMD_SCALAR 1
#define SIMD_SUITE SimdScalar
#include "dsp/SimdChecks.h"
