/*
 * Folds a walk driven by bits into candles kept in four parallel lists, which the range queries
 * then scan linearly.
 */
#include "chart/ohlcs.h"

void ohlcs::toOhLcFromBin(std::vector<bool> bits) {
  seriesMax = -100000;
  seriesMin = 100000;
  const int n = static_cast<int>(bits.size()) - skip;
  const int len = candleLen;
  // Rounded up so that leftover bits get a candle of their own: 5 bits at length 2 give (5 + 1) /
  // 2 = 3.
  const int candles = n > 0 ? (n + len - 1) / len : 0;
  for (auto& list : ohlc) list.assign(candles, 0.0f);

  std::vector<float>& open = ohlc[0];
  std::vector<float>& high = ohlc[1];
  std::vector<float>& low = ohlc[2];
  std::vector<float>& close = ohlc[3];
  float walk = 0;
  int c = -1;
  for (int j = 0; j < n; ++j) {
    walk += bits[skip + j] ? 1.0f : -1.0f;
    if (j % len == 0) {
      ++c;
      // A candle opens at the walk after its first bit, not at the previous close: bits 1, 1, 0 at
      // length 2 give candles opening at 1 and 1, closing at 2 and 1.
      open[c] = high[c] = low[c] = close[c] = walk;
      continue;
    }
    if (walk > high[c]) high[c] = walk;
    if (walk < low[c]) low[c] = walk;
    // Only candles that see a second bit take part in the series' extremes.
    if (high[c] > seriesMax) seriesMax = static_cast<int>(high[c]);
    if (low[c] < seriesMin) seriesMin = static_cast<int>(low[c]);
    if (j % len == len - 1 || j == n - 1) close[c] = walk;
  }
}

float ohlcs::ymaxRange(int from, int to) const {
  // Read before any comparison, so `from` must name an existing candle.
  float best = ohlc[1][from];
  for (int i = from + 1; i < to; ++i)
    if (ohlc[1][i] > best) best = ohlc[1][i];
  return best;
}

float ohlcs::yminRange(int from, int to) const {
  float best = ohlc[2][from];
  for (int i = from + 1; i < to; ++i)
    if (ohlc[2][i] < best) best = ohlc[2][i];
  return best;
}
