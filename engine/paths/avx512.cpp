// The AVX-512 path (F, BW, VL, DQ with AVX2, BMI2 and POPCNT), compiled with those flags alone.
#include <immintrin.h>

// GCC 12 reports the deliberately undefined pass-through operand inside its own
// AVX-512 intrinsics as uninitialized or maybe so, depending on what it inlines.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "engine/isaPath.h"
#include "engine/searchPath.inc"
#include "engine/paths/residues256.h"

namespace {
struct avx512Pieces : plainPieces {
  // As residues256, 32 outputs a pass: each half's sums narrowed in order
  // (rather than packed, which interleaves by 128-bit lane), the remainders
  // narrowed to bytes the same way; the last 16 of the 624 by residues256's way.
  static void residues(const uint32_t* out, uint8_t* res) {
    const __m512i weights = _mm512_set1_epi32(kResidueWeights);
    const __m512i ones = _mm512_set1_epi16(1);
    const __m512i magic = _mm512_set1_epi16(kResidueMagic);
    const __m512i m37 = _mm512_set1_epi16(37);
    const auto sums = [&](const uint32_t* p) {
      const __m512i y = _mm512_loadu_si512(p);
      return _mm512_cvtepi32_epi16(_mm512_madd_epi16(_mm512_maddubs_epi16(y, weights), ones));
    };
    int j = 0;
    for (; j + 32 <= 624; j += 32) {
      const __m512i s = _mm512_inserti64x4(_mm512_castsi256_si512(sums(out + j)), sums(out + j + 16), 1);
      const __m512i q = _mm512_srli_epi16(_mm512_mulhi_epu16(s, magic), 5);
      const __m512i r = _mm512_sub_epi16(s, _mm512_mullo_epi16(q, m37));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(res + j), _mm512_cvtepi16_epi8(r));
    }
    residuesOf16(out + j, res + j);
  }
  static int popcount(uint64_t m) { return __builtin_popcountll(m); }

  // Bit r of each of 18 residues, 8 residues a vector.
  static uint64_t or18(const uint8_t* r) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 16));
    const __m512i one = _mm512_set1_epi64(1);
    __m512i acc = _mm512_or_si512(_mm512_sllv_epi64(one, _mm512_cvtepu8_epi64(x)),
                                  _mm512_sllv_epi64(one, _mm512_cvtepu8_epi64(_mm_srli_si128(x, 8))));
    acc = _mm512_or_si512(acc, _mm512_maskz_sllv_epi64(0x03, one, _mm512_cvtepu8_epi64(y)));
    const __m256i q = _mm256_or_si256(_mm512_castsi512_si256(acc), _mm512_extracti64x4_epi64(acc, 1));
    const __m128i h = _mm_or_si128(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_or_si128(h, _mm_unpackhi_epi64(h, h))));
  }

  // Takes the draws after the first 18, eight at a time, until 18 different
  // numbers are set: which of the eight add a new number comes from a prefix OR
  // across the lanes, and the draw that completes the set from a bit deposit.
  // Reads r[n] up to r[limit - 1] at most; leaves the rest to the plain loop.
  static void finish(uint64_t& set, const uint8_t* r, int& n, int limit) {
    int need = 18 - __builtin_popcountll(set);
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi64(1);
    while (need > 0 && n + 8 <= limit) {
      const __m512i b = _mm512_sllv_epi64(one, _mm512_cvtepu8_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + n))));
      __m512i p = _mm512_or_si512(b, _mm512_alignr_epi64(b, zero, 7)); // lane k: draws k-1..k
      p = _mm512_or_si512(p, _mm512_alignr_epi64(p, zero, 6));           // k-3..k
      p = _mm512_or_si512(p, _mm512_alignr_epi64(p, zero, 4));           // 0..k
      const __m512i s = _mm512_set1_epi64(static_cast<long long>(set));
      const __m512i before = _mm512_or_si512(_mm512_alignr_epi64(p, zero, 7), s);
      const unsigned fresh = _mm512_test_epi64_mask(_mm512_andnot_si512(before, b), b);
      const int count = __builtin_popcount(fresh);
      if (count >= need) {
        const unsigned at = static_cast<unsigned>(__builtin_ctz(_pdep_u32(1u << (need - 1), fresh)));
        const __m512i all = _mm512_or_si512(p, s);
        set = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(
            _mm512_permutexvar_epi64(_mm512_set1_epi64(at), all))));
        n += static_cast<int>(at) + 1;
        return;
      }
      set |= static_cast<uint64_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(
          _mm512_permutexvar_epi64(_mm512_set1_epi64(7), p))));
      need -= count;
      n += 8;
    }
  }
  static void lineMasks(const uint32_t* slots, uint32_t v, unsigned& eq, unsigned& free) {
    const __m512i line = _mm512_load_si512(slots);
    eq = _mm512_cmpeq_epi32_mask(line, _mm512_set1_epi32(static_cast<int>(v)));
    free = _mm512_cmpeq_epi32_mask(line, _mm512_setzero_si512());
  }
  static int probe16(const uint16_t* slots, uint16_t rem) {
    const __m512i line = _mm512_load_si512(slots);
    return probeAnswer(_mm512_cmpeq_epi16_mask(line, _mm512_set1_epi16(static_cast<short>(rem))),
                       _mm512_cmpeq_epi16_mask(line, _mm512_setzero_si512()), 1);
  }
};
} // namespace

extern const isaKernel avx512Kernel = {mtBlock<avx512Pieces>, search<avx512Pieces>};
