// The AVX2 path (with BMI2 and POPCNT), compiled with those flags alone.
#include <immintrin.h>

#include "math/isaPath.h"

namespace {
// Compares 16 slots with x and sets bit n for a match in slot n. Matches in slots 2 and 9 give lo
// 4 and hi 2, so 4 | 512 = 516. The loads need slots aligned to 32 bytes.
inline unsigned lineMask(const uint32_t* slots, __m256i x) {
  const __m256i* l = reinterpret_cast<const __m256i*>(slots);
  const unsigned lo = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_load_si256(l), x))));
  const unsigned hi = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_load_si256(l + 1), x))));
  return lo | hi << 8;
}
} // namespace

#define ZUNO_POPCOUNT(m) __builtin_popcountll(m)
// A zero slot counts as free, so v must be nonzero for the two masks to differ.
#define ZUNO_LINE_MASKS(slots, v, eq, free)                                                        \
  do {                                                                                             \
    eq = lineMask(slots, _mm256_set1_epi32(static_cast<int>(v)));                                  \
    free = lineMask(slots, _mm256_setzero_si256());                                                \
  } while (0)
#include "app/searchPath.inc"

extern const isaKernel avx2Kernel = {mtBlock, search};
