/*
 * Checks the chart's arithmetic and its drawing tools without opening a window. Bit strings become
 * candles for the view tests, while scripted presses, moves, releases and keys drive a chartTools
 * through trend lines and projections. Helpers bring the tools to a known stage and a test carries
 * on from there, so the order of calls is part of what is checked. Many values are compared
 * exactly because rounding to single precision shows in the results; fitted views get a small
 * tolerance.
 */
#include "chart/chartModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

ohlcs built(const std::string& text) {
  std::vector<bool> bits;
  // Two bits make a candle, so a text of odd length ends in a partial one. A character other than
  // '1' counts as a 0 bit.
  for (char c : text) bits.push_back(c == '1');
  ohlcs series;
  series.toOhLcFromBin(bits);
  return series;
}

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Up to the rounding of the 1.1 widening.
void expectView(const viewRect& got, const viewRect& want) {
  EXPECT_NEAR(got.left, want.left, 1e-12);
  EXPECT_NEAR(got.right, want.right, 1e-12);
  EXPECT_NEAR(got.bottom, want.bottom, 1e-12);
  EXPECT_NEAR(got.top, want.top, 1e-12);
}

// The height is widened by 1.1 about its middle: -1 to 2 spans 3, which becomes 3.3, so each end
// gains 0.15. In the rows whose view starts past the first candle, the left edge is candles -
// visible + 2: 30 - 22 + 2 = 10 and 4 - 3 + 2 = 3.
TEST(chartModel, fitsTheViewToTheSeries) {
  const struct {
    const char* name;
    std::string bits;
    int visible;
    viewRect want;
  } cases[] = {
      // 12 candles, minimum -1, maximum 2.
      {"12 candles in 22 slots", "11010001" + repeat("10", 8), 22, {-1, 22, -1.15, 2.15}},
      // 30 candles: up to 20 over candles 0..9, then down to -20. Candle 9 holds
      // the top 20; the view starts at candle 10, whose highest high is 19.
      {"30 candles in 22 slots", repeat("1", 20) + repeat("0", 40), 22, {10, 32, -21.95, 20.95}},
      {"20 candles in 22 slots", repeat("1", 20) + repeat("0", 20), 22, {-1, 22, -1, 21}},
      // The series extremes leave out the one-bit last candle (low -5).
      {"partial last candle", "00000", 22, {-1, 22, -4.15, -0.85}},
      {"fewest slots", "11010001", 3, {3, 6, -1.05, 0.05}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectView(fitView(built(c.bits), c.visible), c.want);
  }
}

TEST(chartModel, preparingResetsTheSkipCount) {
  ohlcs series = built("11010001");
  const viewRect panned{3, 7, -9, 9};
  for (bool fit : {true, false}) {
    SCOPED_TRACE(fit ? "fit" : "no fit");
    // A nonzero start proves that the 0 checked below was set by prepareChart.
    series.skip = 5;
    viewRect view = panned;
    prepareChart(series, 22, fit, view);
    EXPECT_EQ(series.skip, 0);
    expectView(view, fit ? viewRect{-1, 22, -1.15, 2.15} : panned);
  }
}

// Pixel rows grow downward and chart heights upward: row 150 of 200 gives 2.15 - 0.75 * 3.3 =
// -0.325, and column 50 of 250 gives -1 + 0.2 * 23 = 3.6.
TEST(chartModel, mapsPixelsToChartPoints) {
  const viewRect view{-1, 22, -1.15, 2.15};
  const struct {
    int px, py;
    double x, y;
  } cases[] = {
      {0, 0, -1, 2.15},       // top-left corner
      {250, 200, 22, -1.15},  // bottom-right corner
      {125, 100, 10.5, 0.5},
      {50, 150, 3.6, -0.325},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel " << c.px << "," << c.py);
    const chartPoint p = pixelToChart(c.px, c.py, view, 250, 200);
    EXPECT_DOUBLE_EQ(p.x, c.x);
    EXPECT_DOUBLE_EQ(p.y, c.y);
    EXPECT_EQ(p.z, 0);
  }
}

// The view moves against the pointer: going from x 5 to x 7 takes 2 off both edges, so -1 and 22
// become -3 and 20 and the width stays.
TEST(chartModel, panKeepsTheGrabbedPointUnderThePointer) {
  const struct {
    const char* name;
    double anchorX, anchorY, x, y;
    viewRect want;
  } cases[] = {
      {"two units right", 5, 1, 7, 1, {-3, 20, -1.15, 2.15}},
      {"one unit down", 5, 1, 5, 0, {-1, 22, -0.15, 3.15}},
      // The step is rounded to single precision before it moves the view.
      {"a tenth right", 0, 0, 0.1, 0, {-1 - double(0.1f), 22 - double(0.1f), -1.15, 2.15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    viewRect view{-1, 22, -1.15, 2.15};
    panView(view, c.anchorX, c.anchorY, c.x, c.y);
    // 0.1f lies about 1.5e-9 above 0.1, so a step kept in double precision would miss these edges.
    EXPECT_EQ(view.left, c.want.left);
    EXPECT_EQ(view.right, c.want.right);
    EXPECT_DOUBLE_EQ(view.bottom, c.want.bottom);
    EXPECT_DOUBLE_EQ(view.top, c.want.top);
  }
}

TEST(chartModel, slopesPassThroughSingleDegrees) {
  EXPECT_EQ(trendSlope(2, 1, 4, 2), 0.50000001866177413);
  EXPECT_EQ(trendSlope(2, 1, 0, 2), -0.50000001866177413);
  EXPECT_EQ(projectionSlope(0, 0, 2, 2), 0.99999999999999989);
  // A zero run: the tangent of 90 degrees, huge but finite.
  EXPECT_EQ(trendSlope(2, 1, 2, 3), 16331239353195370.0);
  EXPECT_EQ(projectionSlope(2, 1, 2, -3), -16331239353195370.0);
  // With neither run nor rise there is no direction. NaN is unequal even to itself, so it needs
  // isnan.
  EXPECT_TRUE(std::isnan(trendSlope(2, 1, 2, 1)));
}

// A trend line anchored at (2, 1), its end following the pointer.
chartTools trendAt21() {
  chartTools tools;
  tools.press(2, 1);
  return tools;
}

// The far end is the line's height at x = 1000 or -1000, whichever is on the pointer's side;
// straight above counts as the left. From (2, 1), slope 0.5 gives 1 + 998 * 0.5 = 500, and slope
// -0.5 gives 1 + 1002 * 0.5 = 502 on the left. The tiny excess in the table comes from the slope's
// own rounding.
TEST(chartModel, trendLineReachesOnThePointersSide) {
  const struct {
    const char* name;
    double x, y;
    float endX, endY;
  } cases[] = {
      {"rising to the right", 4, 2, 1000, 500.00003f},
      {"falling to the left", 0, 2, -1000, 502.00003f},
      {"flat", 9, 1, 1000, 1},
      // Straight above the anchor: a vertical line, drawn from huge but finite ends.
      {"above the anchor", 2, 3, -1000, static_cast<float>(1 - 1002 * 16331239353195370.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chartTools tools = trendAt21();
    tools.move(c.x, c.y);
    const float* p = tools.active().point(0);
    // Reading six floats from point(0) relies on the points lying one after another, three values
    // each.
    EXPECT_EQ(std::vector<float>(p, p + 6), (std::vector<float>{2, 1, 0, c.endX, c.endY, 0}));
  }
}

TEST(chartModel, trendLineOnItsAnchorKeepsItsLastEnd) {
  chartTools tools = trendAt21();
  tools.move(4, 2);
  // On the anchor the slope would be NaN, so this move must leave the end from the move before.
  tools.move(2, 1);
  const float* p1 = tools.active().point(1);
  EXPECT_EQ(p1[0], 1000);
  EXPECT_EQ(p1[1], 500.00003f);
}

// A projection item whose base runs from (0, 0) to (2, 2), after its second press.
chartTools projectionAfterTwoPresses() {
  chartTools tools;
  // With no tool active, releasing Control starts a projection; a press here would start a trend
  // line instead.
  tools.controlReleased();
  tools.press(0, 0);
  tools.move(1, 3);
  tools.move(2, 2);
  tools.press(2, 2);
  return tools;
}

std::vector<float> pointsOf(const chartTools& tools) {
  return tools.active().geometry;
}

TEST(chartModel, projectionFollowsThePointer) {
  chartTools tools = projectionAfterTwoPresses();
  // Until the pointer moves after the second press only the base is set.
  std::vector<float> want(28, 0.0f);
  // Point k starts at index 3k, so 3 and 4 are P1's x and y. P0 is the origin and already 0.
  want[3] = want[4] = 2;
  EXPECT_EQ(pointsOf(tools), want);

  tools.move(5, 1);
  // The base has slope 1. P2 lies on the parallel through the pointer at x = 0, 1 - 5 = -4; P4 is
  // the pointer plus the base, (5 + 2, 1 + 2); P7 is on the base's own line at x = 1000.
  const float got[8][2] = {{0, 0}, {2, 2}, {0, -4}, {5, 1}, {7, 3}, {7, 2}, {0, 0}, {1000, 1000}};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(testing::Message() << "P" << k);
    EXPECT_FLOAT_EQ(tools.active().point(k)[0], got[k][0]);
    EXPECT_FLOAT_EQ(tools.active().point(k)[1], got[k][1]);
    EXPECT_EQ(tools.active().point(k)[2], 0);
  }
  for (int i = 24; i < 28; ++i) EXPECT_EQ(tools.active().geometry[i], 0);
}

TEST(chartModel, projectionKeepsItsPointsWithoutADirection) {
  {
    SCOPED_TRACE("pointer on the origin");
    chartTools tools = projectionAfterTwoPresses();
    tools.move(5, 1);
    std::vector<float> before = pointsOf(tools);
    tools.move(0, 0);
    before[9] = before[10] = 0;  // P3 follows; the rest stays
    EXPECT_EQ(pointsOf(tools), before);
  }
  {
    SCOPED_TRACE("base of zero length");
    chartTools tools;
    tools.controlReleased();
    tools.press(3, 4);
    // A second press at the same place leaves P1 equal to P0, so the base gives no slope to
    // project along.
    tools.press(3, 4);
    tools.move(5, 1);
    std::vector<float> want(28, 0.0f);
    want[0] = want[3] = 3;
    want[1] = want[4] = 4;
    want[9] = 5;
    want[10] = 1;
    EXPECT_EQ(pointsOf(tools), want);
  }
}

TEST(chartModel, escapeCancelsOnlyATrendLine) {
  chartTools empty;
  EXPECT_FALSE(empty.escape());
  EXPECT_EQ(empty.mode, "");
  EXPECT_TRUE(empty.items.empty());

  chartTools projecting;
  projecting.controlReleased();
  projecting.press(1, 1);
  EXPECT_FALSE(projecting.escape());
  EXPECT_EQ(projecting.mode, "movProjectado");
  EXPECT_EQ(projecting.items.size(), 1u);
  EXPECT_EQ(projecting.clickCount, 1);

  chartTools drawing;
  drawing.controlReleased();
  drawing.press(1, 1);
  drawing.press(1, 1);
  drawing.press(1, 1);
  // A projection ends at the release after its third press; an earlier release would leave it
  // active.
  drawing.release();       // the projection item is finished and kept
  drawing.press(2, 2);     // a trend line starts
  EXPECT_TRUE(drawing.escape());
  EXPECT_EQ(drawing.mode, "");
  EXPECT_EQ(drawing.activeItem, -1);
  EXPECT_EQ(drawing.clickCount, 0);
  // Cancelling removes the unfinished item alone, so the count falls from 2 back to 1.
  ASSERT_EQ(drawing.items.size(), 1u);
  EXPECT_EQ(drawing.items[0].kind, "movProjectado");
}

TEST(chartModel, projectionAfterAFinishedTrendLineUsesItsOwnItem) {
  chartTools tools;
  tools.press(2, 1);
  tools.move(4, 2);
  tools.press(4, 2);
  tools.release();
  const std::vector<float> trendLine = tools.items[0].geometry;

  EXPECT_TRUE(tools.controlReleased());
  tools.press(7, 8);
  ASSERT_EQ(tools.items.size(), 2u);
  EXPECT_EQ(tools.activeItem, 1);
  EXPECT_EQ(tools.items[0].kind, "movTrendLine");
  EXPECT_EQ(tools.items[0].geometry, trendLine);
  EXPECT_EQ(tools.items[1].kind, "movProjectado");
  ASSERT_EQ(tools.items[1].geometry.size(), 28u);
  EXPECT_EQ(tools.items[1].point(0)[0], 7);
  // The first press writes P1 as well as P0, so its y is already 8 before any move.
  EXPECT_EQ(tools.items[1].point(1)[1], 8);
}

TEST(chartModel, toolStatesFollowPressesReleasesAndKeys) {
  enum Action { press, release, move, controlUp, escape };
  const struct {
    Action action;
    bool result;  // press: started a trend line; controlUp: started a projection; escape: used up
    const char* mode;
    int clickCount, activeItem, items;
  } steps[] = {
      {release, false, "", 0, -1, 0},
      {move, false, "", 0, -1, 0},
      {escape, false, "", 0, -1, 0},
      {press, true, "movTrendLine", 1, 0, 1},
      {release, false, "movTrendLine", 1, 0, 1},
      {controlUp, false, "movTrendLine", 1, 0, 1},
      {move, false, "movTrendLine", 1, 0, 1},
      {press, false, "movTrendLine", 2, 0, 1},
      {release, false, "", 0, -1, 1},
      {controlUp, true, "movProjectado", 0, 1, 2},
      {release, false, "movProjectado", 0, 1, 2},
      {controlUp, false, "movProjectado", 0, 1, 2},
      {press, false, "movProjectado", 1, 1, 2},
      {release, false, "movProjectado", 1, 1, 2},
      {move, false, "movProjectado", 1, 1, 2},
      {press, false, "movProjectado", 2, 1, 2},
      {release, false, "movProjectado", 2, 1, 2},
      {escape, false, "movProjectado", 2, 1, 2},
      {move, false, "movProjectado", 2, 1, 2},
      {press, false, "movProjectado", 3, 1, 2},
      {release, false, "", 0, -1, 2},
      {press, true, "movTrendLine", 1, 2, 3},
      {escape, true, "", 0, -1, 2},
  };
  chartTools tools;
  double x = 0;
  int n = 0;
  // All rows run on one chartTools, so each depends on those before it. A release ends a trend
  // line at two clicks and a projection at three, and Control is ignored while either is active.
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << n++);
    // A new x at each step keeps moves off the points pressed earlier.
    x += 1;
    // Releases and moves give no result to check, so their rows expect this false.
    bool result = false;
    switch (s.action) {
      case press: result = tools.press(x, 2 * x); break;
      case release: tools.release(); break;
      case move: tools.move(x, 3 * x); break;
      case controlUp: result = tools.controlReleased(); break;
      case escape: result = tools.escape(); break;
    }
    EXPECT_EQ(result, s.result);
    EXPECT_EQ(tools.mode, s.mode);
    EXPECT_EQ(tools.clickCount, s.clickCount);
    EXPECT_EQ(tools.activeItem, s.activeItem);
    EXPECT_EQ(static_cast<int>(tools.items.size()), s.items);
  }
}

}  // namespace
