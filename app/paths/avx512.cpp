// The AVX-512 path (F, BW, VL, DQ with AVX2, BMI2 and POPCNT), compiled with those flags alone.
#include <immintrin.h>

#include "math/isaPath.h"

#define ZUNO_POPCOUNT(m) __builtin_popcountll(m)
#define ZUNO_LINE_MASKS(slots, v, eq, free)                                                        \
  do {                                                                                             \
    const __m512i line_ = _mm512_load_si512(slots);                                                \
    eq = _mm512_cmpeq_epi32_mask(line_, _mm512_set1_epi32(static_cast<int>(v)));                   \
    free = _mm512_cmpeq_epi32_mask(line_, _mm512_setzero_si512());                                 \
  } while (0)
#include "app/searchPath.inc"

extern const isaKernel avx512Kernel = {mtBlock, search};
