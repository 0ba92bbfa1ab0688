/*
 * Checks how a row of bits becomes candles. A walk starts at 0 and goes up one for a set bit and
 * down one for a clear bit, and each candleLen positions make one candle: 11010001 walks 1, 2, 1,
 * 2, 1, 0, -1, 0, so at length 2 the last candle opens at -1 and closes at 0. A build fills the
 * four lists in ohlc and the extremes of the series, and the range queries then read those lists.
 */
#include "chart/ohlcs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<bool> bitsOf(const std::string& text) {
  std::vector<bool> bits;
  for (char c : text) bits.push_back(c == '1');
  return bits;
}

struct BuildCase {
  const char* name;
  std::string bits;
  int candleLen;
  int skip;
  std::vector<float> open, high, low, close;
  // Candles of one bit do not count towards the extremes. When no candle counts, as with empty
  // input or candle length 1, the starting values -100000 and 100000 remain, so the maximum is
  // then below the minimum.
  int seriesMax, seriesMin;
};

// (open, high, low, close) of the candles of 24 set bits: (1, 2, 1, 2), (3, 4, 3, 4), ...
BuildCase allSet() {
  BuildCase c{"24 set bits", std::string(24, '1'), 2, 0, {}, {}, {}, {}, 24, 1};
  // The walk climbs from 1 to 24, so candle i opens at 2i + 1 and closes at 2i + 2; the last one,
  // i = 11, gives 23 and 24.
  for (int i = 0; i < 12; ++i) {
    c.open.push_back(2 * i + 1);
    c.high.push_back(2 * i + 2);
    c.low.push_back(2 * i + 1);
    c.close.push_back(2 * i + 2);
  }
  return c;
}

TEST(ohlcs, buildsCandlesOfTheWalk) {
  const BuildCase cases[] = {
      {"candle length 2", "11010001", 2, 0,
       {1, 1, 1, -1}, {2, 2, 1, 0}, {1, 1, 0, -1}, {2, 2, 0, 0}, 2, -1},
      // The last candle is partial: two bits of three.
      {"candle length 3", "11010001", 3, 0,
       {1, 2, -1}, {2, 2, 0}, {1, 0, -1}, {1, 0, 0}, 2, -1},
      // The one-bit last candle stays out of the extremes: minimum -4, not -5.
      {"five clear bits", "00000", 2, 0,
       {-1, -3, -5}, {-1, -3, -5}, {-2, -4, -5}, {-2, -4, -5}, -1, -4},
      {"candle length 1", "1101", 1, 0,
       {1, 2, 1, 2}, {1, 2, 1, 2}, {1, 2, 1, 2}, {1, 2, 1, 2}, -100000, 100000},
      allSet(),
      {"empty", "", 2, 0, {}, {}, {}, {}, -100000, 100000},
      {"all bits skipped", "1101", 2, 4, {}, {}, {}, {}, -100000, 100000},
      // The walk restarts at 0 after the skipped bits: -1, 0, -1, -2, -3, -2.
      {"two bits skipped", "11010001", 2, 2,
       {-1, -1, -3}, {0, -1, -2}, {-1, -2, -3}, {0, -2, -2}, 0, -3},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    ohlcs series;
    // Both settings have to be in place before the build, which reads them.
    series.candleLen = c.candleLen;
    series.skip = c.skip;
    series.toOhLcFromBin(bitsOf(c.bits));
    EXPECT_EQ(series.open(), c.open);
    EXPECT_EQ(series.high(), c.high);
    EXPECT_EQ(series.low(), c.low);
    EXPECT_EQ(series.close(), c.close);
    EXPECT_EQ(series.seriesMax, c.seriesMax);
    EXPECT_EQ(series.seriesMin, c.seriesMin);
  }
}

TEST(ohlcs, secondBuildReplacesTheFirst) {
  ohlcs series;
  // candleLen is left at its default, and the values below are those of two bits per candle. The
  // first build gives 12 candles up to 24, the second 3 candles below 0, so anything left over
  // from the first would show.
  series.toOhLcFromBin(bitsOf(std::string(24, '1')));
  series.toOhLcFromBin(bitsOf("00000"));
  EXPECT_EQ(series.open(), (std::vector<float>{-1, -3, -5}));
  EXPECT_EQ(series.high(), (std::vector<float>{-1, -3, -5}));
  EXPECT_EQ(series.low(), (std::vector<float>{-2, -4, -5}));
  EXPECT_EQ(series.close(), (std::vector<float>{-2, -4, -5}));
  EXPECT_EQ(series.seriesMax, -1);
  EXPECT_EQ(series.seriesMin, -4);

  series.toOhLcFromBin({});
  for (const auto& list : series.ohlc) EXPECT_TRUE(list.empty());
  EXPECT_EQ(series.seriesMax, -100000);
  EXPECT_EQ(series.seriesMin, 100000);
}

TEST(ohlcs, rangeQueriesReadHighsAndLows) {
  // Highs 2, 2, 1, 0 and lows 1, 1, 0, -1.
  ohlcs series;
  series.toOhLcFromBin(bitsOf("11010001"));
  // Opens and closes that would win if the queries read the wrong lists.
  series.ohlc[0] = {9, 9, 9, 9};
  series.ohlc[3] = {-9, -9, -9, -9};
  const struct {
    // to is not included: {3, 4} covers only the last candle, with high 0 and low -1.
    int from, to;
    float max, min;
  } cases[] = {
      {1, 4, 2, -1}, {0, 3, 2, 0}, {2, 3, 1, 0}, {3, 4, 0, -1}, {2, 4, 1, -1}, {0, 1, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.from << ", " << c.to << ")");
    EXPECT_EQ(series.ymaxRange(c.from, c.to), c.max);
    EXPECT_EQ(series.yminRange(c.from, c.to), c.min);
  }
}

}  // namespace
