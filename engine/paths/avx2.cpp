// The AVX2 path (with BMI2 and POPCNT), compiled with those flags alone.
#include <immintrin.h>

#include "engine/isaPath.h"
#include "engine/searchPath.inc"
#include "engine/paths/residues256.h"

namespace {
struct avx2Pieces : plainPieces {
  static void residues(const uint32_t* out, uint8_t* res) { residues256(out, res); }
  static int popcount(uint64_t m) { return __builtin_popcountll(m); }

  static unsigned lineMask(const uint32_t* slots, __m256i x) {
    const __m256i* l = reinterpret_cast<const __m256i*>(slots);
    const unsigned lo = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_load_si256(l), x))));
    const unsigned hi = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_load_si256(l + 1), x))));
    return lo | hi << 8;
  }

  // Bit r of each of 18 residues, 4 residues a vector; a shift by 64 or more
  // gives 0, which leaves out the last vector's two surplus lanes.
  static uint64_t or18(const uint8_t* r) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 16));
    const __m256i one = _mm256_set1_epi64x(1);
    const auto bits = [&](__m128i v) { return _mm256_sllv_epi64(one, _mm256_cvtepu8_epi64(v)); };
    __m256i acc = _mm256_or_si256(bits(x), bits(_mm_srli_si128(x, 4)));
    acc = _mm256_or_si256(acc, bits(_mm_srli_si128(x, 8)));
    acc = _mm256_or_si256(acc, bits(_mm_srli_si128(x, 12)));
    acc = _mm256_or_si256(acc, _mm256_sllv_epi64(one, _mm256_or_si256(_mm256_cvtepu8_epi64(y),
                                                                      _mm256_setr_epi64x(0, 0, 64, 64))));
    const __m128i h = _mm_or_si128(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_or_si128(h, _mm_unpackhi_epi64(h, h))));
  }
  // Takes the draws after the first 18 eight at a time, without a branch on
  // each: which of the eight add a new number, and the sets after each, come
  // out of a chain of ORs; the draw that completes the set from a bit deposit.
  // Reads r[n] up to r[limit - 1] at most; leaves the rest to the plain loop.
  static void finish(uint64_t& set, const uint8_t* r, int& n, int limit) {
    int need = 18 - __builtin_popcountll(set);
    while (need > 0 && n + 8 <= limit) {
      uint64_t after[8], acc = set;
      unsigned fresh = 0;
      for (int k = 0; k < 8; ++k) {
        const uint64_t bit = uint64_t{1} << r[n + k];
        fresh |= unsigned((acc & bit) == 0) << k;
        acc |= bit;
        after[k] = acc;
      }
      const int count = __builtin_popcount(fresh);
      if (count >= need) {
        const unsigned at = static_cast<unsigned>(__builtin_ctz(_pdep_u32(1u << (need - 1), fresh)));
        set = after[at];
        n += static_cast<int>(at) + 1;
        return;
      }
      set = acc;
      need -= count;
      n += 8;
    }
  }

  static void lineMasks(const uint32_t* slots, uint32_t v, unsigned& eq, unsigned& free) {
    eq = lineMask(slots, _mm256_set1_epi32(static_cast<int>(v)));
    free = lineMask(slots, _mm256_setzero_si256());
  }
  // Two mask bits a slot.
  static uint64_t lineMask16(const uint16_t* slots, __m256i x) {
    const __m256i* l = reinterpret_cast<const __m256i*>(slots);
    const uint32_t lo = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_load_si256(l), x)));
    const uint32_t hi = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_load_si256(l + 1), x)));
    return lo | uint64_t{hi} << 32;
  }
  static int probe16(const uint16_t* slots, uint16_t rem) {
    return probeAnswer(lineMask16(slots, _mm256_set1_epi16(static_cast<short>(rem))),
                       lineMask16(slots, _mm256_setzero_si256()), 2);
  }
};
} // namespace

extern const isaKernel avx2Kernel = {mtBlock<avx2Pieces>, search<avx2Pieces>};
