// The x86-64 baseline path: SSE2, nothing newer.
#include <emmintrin.h>

#include "engine/isaPath.h"
#include "engine/searchPath.inc"

namespace {
// The kernel templates take this type as an argument, so its static functions hide inherited ones
// at compile time; residues, popcount, or18 and finish stay the plain versions.
struct sse2Pieces : plainPieces {
  static unsigned lineMask(const uint32_t* slots, __m128i x) {
    const __m128i* l = reinterpret_cast<const __m128i*>(slots);
    // Equal lanes are -1 and others 0, values that signed saturation preserves, so packing keeps
    // one element per slot, in order. The loads need 16-byte alignment.
    const __m128i a = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_load_si128(l), x), _mm_cmpeq_epi32(_mm_load_si128(l + 1), x));
    const __m128i b = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_load_si128(l + 2), x), _mm_cmpeq_epi32(_mm_load_si128(l + 3), x));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
  }
  static void lineMasks(const uint32_t* slots, uint32_t v, unsigned& eq, unsigned& free) {
    eq = lineMask(slots, _mm_set1_epi32(static_cast<int>(v)));
    free = lineMask(slots, _mm_setzero_si128());
  }
  // Two mask bits a slot.
  static uint64_t lineMask16(const uint16_t* slots, __m128i x) {
    const __m128i* l = reinterpret_cast<const __m128i*>(slots);
    uint64_t m = 0;
    // Each vector adds 16 bits for 8 slots, so slot 9 sets bits 18 and 19. Widening to 64 bits
    // comes before the shift, which reaches 48.
    for (int k = 0; k < 4; ++k)
      m |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(l + k), x)))) << (16 * k);
    return m;
  }
  static int probe16(const uint16_t* slots, uint16_t rem) {
    // Dividing by 2 turns a bit position back into a slot: first free bit 18 means slot 9.
    return probeAnswer(lineMask16(slots, _mm_set1_epi16(static_cast<short>(rem))),
                       lineMask16(slots, _mm_setzero_si128()), 2);
  }
};
} // namespace

extern const isaKernel sse2Kernel = {mtBlock<sse2Pieces>, search<sse2Pieces>};
