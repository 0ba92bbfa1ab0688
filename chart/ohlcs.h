#pragma once
#include <vector>

// Open-high-low-close candles of a +1/-1 walk: a set bit steps up, a clear bit
// steps down, starting from 0; every `candleLen` bits make one candle.
class ohlcs {
public:
  using Lists = std::vector<std::vector<float>>;

  Lists ohlc = Lists(4);   // 0 open, 1 high, 2 low, 3 close; one element per candle
  int candleLen = 2;       // bits per candle, at least 1
  int skip = 0;            // leading bits dropped before building
  int seriesMax = -100000; // highest high of the last build; one-bit candles never enter it
  int seriesMin = 100000;  // lowest low of the last build; likewise

  // Rebuilds the four lists, seriesMax and seriesMin from `bits`.
  // REQUIRES: candleLen >= 1, skip <= bits.size().
  void toOhLcFromBin(std::vector<bool> bits);

  // Greatest high / smallest low over candles [from, to).
  // REQUIRES: 0 <= from < to <= number of candles.
  float ymaxRange(int from, int to) const;
  float yminRange(int from, int to) const;

  const std::vector<float>& open() const { return ohlc[0]; }
  const std::vector<float>& high() const { return ohlc[1]; }
  const std::vector<float>& low() const { return ohlc[2]; }
  const std::vector<float>& close() const { return ohlc[3]; }
  int size() const { return static_cast<int>(ohlc[3].size()); }
};
