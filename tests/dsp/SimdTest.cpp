// The vector layer as the engine is built with it (SSE2 on x86) against the scalar forms.
#define SIMD_SUITE Simd
#include "dsp/SimdChecks.h"
