// The x86-64 baseline path: SSE2, nothing newer.
#include <emmintrin.h>

#include "engine/isaPath.h"

namespace {
inline unsigned lineMask(const uint32_t* slots, __m128i x) {
  const __m128i* l = reinterpret_cast<const __m128i*>(slots);
  const __m128i a = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_load_si128(l), x), _mm_cmpeq_epi32(_mm_load_si128(l + 1), x));
  const __m128i b = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_load_si128(l + 2), x), _mm_cmpeq_epi32(_mm_load_si128(l + 3), x));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
}
} // namespace

#define ZUNO_POPCOUNT(m) count37Plain(m)
#define ZUNO_OR18(r) or18Plain(r)
#define ZUNO_LINE_MASKS(slots, v, eq, free)                                                        \
  do {                                                                                             \
    eq = lineMask(slots, _mm_set1_epi32(static_cast<int>(v)));                                     \
    free = lineMask(slots, _mm_setzero_si128());                                                   \
  } while (0)
#include "engine/searchPath.inc"

extern const isaKernel sse2Kernel = {mtBlock, search};
