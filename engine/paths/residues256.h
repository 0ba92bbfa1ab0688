#pragma once
// Residues modulo 37 of a block's outputs in 256-bit vectors (AVX2), for the
// paths that have them. Internal linkage, like the rest of a path's code.
#include <immintrin.h>

#include <cstdint>

namespace {

// y = b0 + 256 b1 + 256² b2 + 256³ b3 ≡ b0 + 34 b1 + 9 b2 + 10 b3 (mod 37),
// at most 255 · 54 = 13770: two multiply-adds of bytes give that sum, and a
// 16-bit multiply-high by ceil(2^21 / 37) then a shift by 5 gives its exact
// quotient by 37 (the error stays below 13770 · 1.1e-7). The AVX-512 path
// does the same 32 outputs at a time.
constexpr int kResidueWeights = 0x0a092201; // bytes 1, 34, 9, 10
constexpr short kResidueMagic = static_cast<short>(56680); // ceil(2^21 / 37)

// Residues of out[0..15] into res[0..15].
inline void residuesOf16(const uint32_t* out, uint8_t* res) {
  const __m256i weights = _mm256_set1_epi32(kResidueWeights);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i magic = _mm256_set1_epi16(kResidueMagic);
  const __m256i m37 = _mm256_set1_epi16(37);
  // packus below interleaves the two halves by 128-bit lane; this puts the
  // four-byte groups back in order.
  const __m128i order = _mm_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15);
  const auto sums = [&](const uint32_t* p) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_madd_epi16(_mm256_maddubs_epi16(y, weights), ones);
  };
  const __m256i s = _mm256_packus_epi32(sums(out), sums(out + 8)); // 0-3 8-11 | 4-7 12-15
  const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(s, magic), 5);
  const __m256i r = _mm256_sub_epi16(s, _mm256_mullo_epi16(q, m37));
  const __m256i b = _mm256_permute4x64_epi64(_mm256_packus_epi16(r, r), 0x08); // qwords 0, 2
  _mm_storeu_si128(reinterpret_cast<__m128i*>(res), _mm_shuffle_epi8(_mm256_castsi256_si128(b), order));
}

inline void residues256(const uint32_t* out, uint8_t* res) {
  for (int j = 0; j < 624; j += 16) residuesOf16(out + j, res + j);
}

} // namespace
