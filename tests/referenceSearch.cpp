/*
 * Random splits of 18 numbers out of 37 are drawn until time runs out, each turned into candles
 * and scored by how many bets one side holds. The smallest count offered wins. The last pass
 * rebuilds the winner's candles, since the series still holds those of the latest candidate.
 */
#include "tests/referenceSearch.h"

std::vector<int> referenceOffers(const ohlcs& series, int u) {
  const int n = series.size();
  const int first = n - kRollWindow > 0 ? n - kRollWindow : 0;
  const int lo = static_cast<int>(series.yminRange(first, n));
  const int hi = static_cast<int>(series.ymaxRange(first, n));
  const int range = hi - lo;
  const int lo3 = static_cast<int>(series.yminRange(n - 3, n));
  const int hi3 = static_cast<int>(series.ymaxRange(n - 3, n));
  const float last = series.close()[n - 1];
  const float prev = series.close()[n - 2];

  std::vector<int> offers;
  // The unsigned cast tests both ends at once: 15 to 37 pass here, while 14 gives -1, which wraps
  // to a huge value.
  if (static_cast<unsigned>(u - 15) <= 22u) {
    if (range > 12 && prev > last && hi3 - lo3 > 4) offers = {0, 1};
  } else if (static_cast<unsigned>(u - 7) <= 7u) {
    if (range <= 3) {
      if (last == static_cast<float>(lo)) offers.push_back(0);
      if (last == static_cast<float>(hi)) offers.push_back(1);
    }
  } else if (static_cast<unsigned>(u - 1) <= 5u) {
    // Both sides can be offered: lo 4, hi 6 and last 5 give {0, 1}.
    if (range <= 3) {
      if (last == static_cast<float>(lo + 1)) offers.push_back(0);
      if (last == static_cast<float>(hi - 1)) offers.push_back(1);
    }
  }
  return offers;
}

long long referenceSearch(const std::vector<int>& rolls, const std::vector<int>& bets,
                          std::vector<bool>& cnj, std::vector<int>& countg, referenceSeen& seen,
                          countedMt& rng, msClock& clock, ohlcs& series) {
  const int u = static_cast<int>(bets.size());
  const std::vector<int> window(rolls.end() - kRollWindow, rolls.end());
  std::vector<bool> bestSet;
  std::vector<int> bestCounters(2, 0);
  // Neither side is empty, so a count is at most 36 and the first offer is accepted; ties keep the
  // earlier split.
  int score = 37;
  long long judged = 0;

  const long long start = clock.nowMs();
  for (;;) {
    bool finalPass = false;
    const long long elapsed = clock.nowMs() - start;
    // With no split accepted yet the search runs past its time; with 37 bets it stops at the first
    // one accepted.
    if ((elapsed <= kSearchMs && u != 37) || bestSet.empty()) {
      cnj.assign(37, false);
      int distinct = 0;
      while (distinct < 18) {
        const uint32_t r = rng() % 37u;
        if (!cnj[r]) ++distinct;
        cnj[r] = true;
      }
      countg = {0, 0};
      for (int b : bets) ++countg[cnj[b] ? 1 : 0];
      // One-sided splits are skipped before being marked seen or counted as judged.
      if (countg[0] == 0 || countg[1] == 0) continue;
      bool& mark = seen[cnj];
      if (mark) continue;
      mark = true;
      ++judged;
    } else {
      cnj = bestSet;
      countg = bestCounters;
      finalPass = true;
    }

    std::vector<bool> hits(kRollWindow);
    for (int i = 0; i < kRollWindow; ++i) hits[i] = cnj[window[i]];
    series.candleLen = 2;
    series.skip = 0;
    series.toOhLcFromBin(hits);
    if (finalPass) break;

    const auto offer = [&](int k) {
      if (countg[k] < score) {
        bestSet = cnj;
        bestCounters = countg;
        score = countg[k];
      }
    };
    for (int k : referenceOffers(series, u)) offer(k);
    // Late on, every new candidate offers its inside count, so the loop can end without a matching
    // pattern.
    if (clock.nowMs() - start > kFallbackMs) offer(1);
  }
  return judged;
}

uint64_t maskOf(const std::vector<bool>& bits) {
  uint64_t m = 0;
  // The 64-bit one lets bits 32 to 36 be shifted in; {1, 0, 1} gives 5.
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) m |= uint64_t{1} << i;
  return m;
}
