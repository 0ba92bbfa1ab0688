/*
 * Fits, pans and maps through the chart's view rectangle, and builds trend lines and projections
 * point by point from pointer events. The view functions keep no state, while the tools form a
 * small state machine: mode names the running tool, clickCount its progress, activeItem the entry
 * being edited. Starting a tool appends a zeroed item, presses and moves fill its points, and
 * finishing resets the state but leaves the item in the list.
 */
#include "chart/chartModel.h"

#include <cmath>

const char* const trendLineMode = "movTrendLine";
const char* const projectionMode = "movProjectado";

viewRect fitView(const ohlcs& series, int visibleCandles) {
  const int n = series.size();
  viewRect view;
  view.left = -1;
  view.right = n + 2;
  view.bottom = series.seriesMin;
  view.top = series.seriesMax;
  // When n + 2 equals visibleCandles neither branch runs, as the defaults already fit. With 100
  // candles and 50 slots, first is 52 and the view spans 52 to 102.
  if (visibleCandles > n + 2) {
    view.right = visibleCandles;
  } else if (n + 2 > visibleCandles) {
    const int first = n + 2 - visibleCandles;
    view.left = first;
    view.bottom = series.yminRange(first, n);
    view.top = series.ymaxRange(first, n);
  }
  const double mid = (view.bottom + view.top) / 2;
  view.bottom = mid + (view.bottom - mid) * 1.1;
  view.top = mid + (view.top - mid) * 1.1;
  return view;
}

void prepareChart(ohlcs& series, int visibleCandles, bool fit, viewRect& view) {
  series.skip = 0;
  if (fit) view = fitView(series, visibleCandles);
}

chartPoint pixelToChart(int px, int py, const viewRect& view, int width, int height) {
  chartPoint p;
  p.x = view.left + px * (view.right - view.left) / width;
  // Pixel y grows downward, hence height - py: py = 0 gives top, py = height gives bottom.
  p.y = view.bottom + (height - py) * (view.top - view.bottom) / height;
  return p;
}

void panView(viewRect& view, double anchorX, double anchorY, double x, double y) {
  // Grabbed at x = 10 with the pointer now at 12, both edges drop by 2, so the same pixel reads 10
  // again and the anchor stays valid for the next step.
  const float dx = static_cast<float>(x - anchorX);
  const float dy = static_cast<float>(y - anchorY);
  view.left -= dx;
  view.right -= dx;
  view.bottom -= dy;
  view.top -= dy;
}

// The angle passes through single-precision degrees on its way back to a slope,
// which is why a slope of 0.5 comes out as 0.50000003.
static double slopeOfAngle(double radians) {
  const float degrees = static_cast<float>(radians * 57.29577951308232);
  return std::tan(degrees * 0.017453292519943295);
}

double trendSlope(double xa, double ya, double xb, double yb) {
  return slopeOfAngle(std::atan((yb - ya) / (xb - xa)));
}

double projectionSlope(float xa, float ya, float xb, float yb) {
  const float quotient = (yb - ya) / (xb - xa);
  return slopeOfAngle(std::atan(quotient));
}

void chartTools::start(const char* kind, int floats) {
  mode = kind;
  items.push_back(toolItem{kind, std::vector<float>(floats, 0.0f)});
  activeItem = static_cast<int>(items.size()) - 1;
}

void chartTools::finish() {
  mode.clear();
  clickCount = 0;
  activeItem = -1;
}

static void setAnchor(toolItem& item, double x, double y) {
  float* p0 = item.point(0);
  float* p1 = item.point(1);
  p0[0] = p1[0] = static_cast<float>(x);
  p0[1] = p1[1] = static_cast<float>(y);
}

bool chartTools::press(double x, double y) {
  if (mode == projectionMode) {
    if (clickCount == 0) setAnchor(active(), x, y);
    ++clickCount;
  }
  bool started = false;
  // Must come before the trend-line block: the press that starts the tool falls through to it,
  // setting the anchor and counting as click 1.
  if (mode.empty()) {
    start(trendLineMode, toolItem::trendLineFloats);
    started = true;
  }
  if (mode == trendLineMode) {
    if (clickCount == 0) setAnchor(active(), x, y);
    ++clickCount;
  }
  return started;
}

void chartTools::move(double x, double y) {
  if (mode == projectionMode && clickCount == 1) {
    float* p1 = active().point(1);
    p1[0] = static_cast<float>(x);
    p1[1] = static_cast<float>(y);
  } else if (mode == projectionMode && clickCount == 2) {
    float* p3 = active().point(3);
    p3[0] = static_cast<float>(x);
    p3[1] = static_cast<float>(y);
    recomputeProjection(x, y);
  } else if (mode == trendLineMode && clickCount == 1) {
    const float* p0 = active().point(0);
    float* p1 = active().point(1);
    const double s = trendSlope(p0[0], p0[1], x, y);
    // The pointer exactly on the anchor gives no direction: keep the last one.
    if (std::isnan(s)) return;
    // The line runs past the pointer to x = 1000 or -1000: anchor (10, 5) and pointer (12, 6) give
    // an end near (1000, 500).
    p1[0] = x > p0[0] ? 1000.0f : -1000.0f;
    p1[1] = static_cast<float>(p0[1] + (p1[0] - p0[0]) * s);
  }
}

void chartTools::recomputeProjection(double x, double y) {
  toolItem& item = active();
  const float* p0 = item.point(0);
  const float* p1 = item.point(1);
  const float* p3 = item.point(3);
  const double s = projectionSlope(p0[0], p0[1], p1[0], p1[1]);
  if (p3[0] == 0 && p3[1] == 0) return;
  // A base segment of zero length has no slope: the points keep their values.
  if (std::isnan(s)) return;
  float* p2 = item.point(2);
  float* p4 = item.point(4);
  float* p5 = item.point(5);
  float* p6 = item.point(6);
  float* p7 = item.point(7);
  // With P0 (10, 100), P1 (20, 105) and P3 (14, 110) the slope is about 0.5: P2 is (10, 108) and
  // P4 (24, 115), both on the parallel through P3; P5 is (24, 105); P6 (0, 95) and P7 (1000, 595)
  // extend the base line.
  p2[0] = p0[0];
  p2[1] = static_cast<float>(y - (x - p0[0]) * s);
  p4[0] = p3[0] + (p1[0] - p0[0]);
  p4[1] = static_cast<float>(p3[1] + (p4[0] - p3[0]) * s);
  p5[0] = p4[0];
  p5[1] = p1[1];
  p6[0] = 0;
  p6[1] = static_cast<float>(p0[1] - p0[0] * s);
  p7[0] = 1000;
  p7[1] = static_cast<float>(p1[1] + (1000 - p1[0]) * s);
}

void chartTools::release() {
  if ((mode == projectionMode && clickCount == 3) || (mode == trendLineMode && clickCount == 2))
    finish();
}

bool chartTools::controlReleased() {
  if (!mode.empty()) return false;
  start(projectionMode, toolItem::projectionFloats);
  return true;
}

bool chartTools::escape() {
  if (mode != trendLineMode) return false;
  // The active item is the last one, since start appends it and no other tool starts while a mode
  // is set.
  items.pop_back();
  finish();
  return true;
}
