#pragma once
// What the engine's tests need and the program does not: the inverse of the
// seen set's key mixing, to make keys that land where a test wants them, and
// a split's counters as a plain count; whether a set's tables have all grown
// as far as its bound lets them.
#include <cstdint>
#include <vector>

#include "engine/seenLine.h"
#include "engine/seenSet.h"

// Every table of `s` compact and as big as the smallest bound with compact
// lines lets it be (2^16 lines).
inline bool tablesAtTheirLargest(const seenSet& s) {
  for (int i = 0; i < seenSet::kParts; ++i)
    if (!s.parts()[i].compact || s.parts()[i].lineMask + 1 < seenSet::kCompactLines) return false;
  return true;
}

// The inverse of seenSet::mix on 37 bits: unmix(seenSet::mix(k)) == k.
inline uint64_t unmix(uint64_t h) {
  const auto unshiftRight = [](uint64_t x, int s) {
    uint64_t y = x;
    for (int i = 0; i < 37; i += s) y = x ^ (y >> s);
    return y & kKeyMask;
  };
  const auto inverseOdd = [](uint64_t a) { // Newton: each step doubles the correct low bits
    uint64_t x = a;
    for (int i = 0; i < 6; ++i) x *= 2 - a * x;
    return x;
  };
  uint64_t x = h & kKeyMask;
  x = unshiftRight(x, 19);
  x = (x * inverseOdd(kMixMul2)) & kKeyMask;
  x = unshiftRight(x, 17);
  x = (x * inverseOdd(kMixMul1)) & kKeyMask;
  return unshiftRight(x, 18);
}

// {bets outside `set`, bets inside `set`} (bit n of `set` = number n).
inline std::vector<int> splitCounts(const std::vector<int>& bets, uint64_t set) {
  std::vector<int> counts{0, 0};
  for (int b : bets) ++counts[(set >> b) & 1u];
  return counts;
}
