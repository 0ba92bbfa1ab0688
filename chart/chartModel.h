#pragma once
#include <string>
#include <vector>

#include "chart/ohlcs.h"

// The arithmetic of the candle chart, free of any toolkit or GL: the view
// rectangle and its fitting, the pixel to chart mapping, panning, and the two
// drawing tools. Chart x is the candle index, chart y the walk value.

// The part of chart space shown.
struct viewRect {
  double left = -1, right = 1, bottom = -1, top = 1;
};

struct chartPoint {
  double x = 0, y = 0, z = 0;
};

// The view that shows the series in `visibleCandles` slots: one empty slot
// before candle 0 and, once the series is wider than the view, the last
// visibleCandles - 2 candles with two empty slots after them; the vertical
// range covers the candles in view, widened by 10 % about its middle.
// REQUIRES: visibleCandles >= 3; the series has been built at least once.
viewRect fitView(const ohlcs& series, int visibleCandles);

// What the chart does to its model before drawing on request: the skip count
// goes back to 0 and, when `fit` is set, the view is fitted to the series.
void prepareChart(ohlcs& series, int visibleCandles, bool fit, viewRect& view);

// The chart point under pixel (px, py) of a width x height viewport, pixels
// counted from the top-left corner with y downward (what gluUnProject gives at
// depth 0.5 with the identity model-view and the view's orthographic projection
// with depth range -1..1).
chartPoint pixelToChart(int px, int py, const viewRect& view, int width, int height);

// One pan step: the view moves so that the chart point grabbed at (anchorX,
// anchorY) lies under the pointer, now at chart (x, y) of the current view.
void panView(viewRect& view, double anchorX, double anchorY, double x, double y);

// Slope of the line through (xa, ya) towards (xb, yb), its angle rounded
// through single-precision degrees. The trend line takes the quotient and the
// arc tangent in double precision, the projection tool in single precision.
// A zero run gives a slope of about +-1.6e16 (the tangent of 90 degrees), or
// NaN when both points coincide.
double trendSlope(double xa, double ya, double xb, double yb);
double projectionSlope(float xa, float ya, float xb, float yb);

extern const char* const trendLineMode;   // "movTrendLine"
extern const char* const projectionMode;  // "movProjectado"

// A line made with a drawing tool: its kind (one of the two modes) and its
// points (x, y, z) one after another; point k is floats 3k..3k+2.
struct toolItem {
  std::string kind;
  std::vector<float> geometry;

  static constexpr int trendLineFloats = 6;    // P0 anchor, P1 end
  static constexpr int projectionFloats = 28;  // P0..P7, then four spare zeros

  float* point(int k) { return &geometry[3 * k]; }
  const float* point(int k) const { return &geometry[3 * k]; }
};

// The drawing tools: a trend line (left press, move, left press, release) and
// a projection item (left Control released, then press, move, press, move,
// press, release). Positions are the pointer's chart position.
struct chartTools {
  std::string mode;       // "", trendLineMode or projectionMode
  int activeItem = -1;    // index in items of the item being edited, or -1
  int clickCount = 0;     // left presses received by the active tool
  std::vector<toolItem> items;

  // Left-button press. Returns true when it started a trend line.
  bool press(double x, double y);
  // Pointer motion: the active item follows the pointer.
  void move(double x, double y);
  // Release of any button: ends the tool whose last press this was.
  void release();
  // Left Control released. Returns true when it started a projection item.
  bool controlReleased();
  // Escape. Returns true when it cancelled a trend line (the key is used up).
  bool escape();

  // The item being edited. REQUIRES: activeItem >= 0.
  toolItem& active() { return items[activeItem]; }
  const toolItem& active() const { return items[activeItem]; }

private:
  void start(const char* kind, int floats);
  void finish();
  void recomputeProjection(double x, double y);
};
