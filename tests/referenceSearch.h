#pragma once
// A plain, step-by-step reading of the split search: bit vectors, a node-based
// map of bit vectors, the candle series rebuilt and judged from its candle
// lists for every candidate, std::mt19937. The fast search must agree with it.
#include <boost/functional/hash.hpp>
#include <boost/unordered_map.hpp>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/seenSet.h"
#include "engine/splitSearch.h"
#include "chart/ohlcs.h"

// std::mt19937 seeded 5489 that counts its outputs.
struct countedMt {
  std::mt19937 engine{5489u};
  uint64_t drawn = 0;
  uint32_t operator()() {
    ++drawn;
    return static_cast<uint32_t>(engine());
  }
};

using referenceSeen = boost::unordered_map<std::vector<bool>, bool, boost::hash<std::vector<bool>>>;

// The counters a judged series offers, in the order offered (0 = outside, 1 = inside).
std::vector<int> referenceOffers(const ohlcs& series, int u);

// Steps 5 to 7 of the search over the last 24 of `rolls` for `bets` (at least
// two), leaving the chosen split in cnj / countg and its candles in `series`.
// Returns the number of candidates judged.
long long referenceSearch(const std::vector<int>& rolls, const std::vector<int>& bets,
                          std::vector<bool>& cnj, std::vector<int>& countg, referenceSeen& seen,
                          countedMt& rng, msClock& clock, ohlcs& series);

// The set bits of a 37-bit vector as a mask.
uint64_t maskOf(const std::vector<bool>& bits);
