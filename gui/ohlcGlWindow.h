#pragma once
#include <FL/Fl_Gl_Window.H>

class Fl_Box;

#include "chart/chartModel.h"
#include "chart/ohlcs.h"

// The candle chart: an orthographic view of chart space (x the candle index,
// y the walk value) with the candles, a line at the last close, a crosshair at
// the pointer and the lines of the drawing tools. The right button pans; the
// left button draws a trend line; releasing the left Control key starts a
// projection item. Fields are plain: the search and the status update set the
// series and the visible candle count directly before calling updateChart.
class ohlcGlWindow : public Fl_Gl_Window {
public:
  ohlcGlWindow(int x, int y, int w, int h, const char* label = nullptr);
  ~ohlcGlWindow() override;

  bool pendingMove = false;         // replays a pointer move at the next timer tick
  int viewportWidth, viewportHeight;
  viewRect view;
  double zNear = -1, zFar = 1;
  int viewport[4];
  double projection[16];
  int pointerX = 0, pointerY = 0;   // pixels from the chart's top-left corner, y down
  chartPoint pointerChart;          // the pointer in chart coordinates
  bool panning = false;
  double panAnchorX = 0, panAnchorY = 0;
  ohlcs ohlc;                       // the one candle series of the program
  int visibleCandles = 35;          // width of the fitted view in candle slots, at least 3
  chartTools tools;                 // tool mode, active item, click count, tool items

  // Sets the viewport to w x h pixels and reprojects on the current context.
  void FixViewport(int w, int h);
  // Makes the target's context current and reprojects it; draws nothing.
  void Regen(ohlcGlWindow* target);
  // Resets the skip count, fits the view when `fit` is set, and draws.
  // REQUIRES when fitting: the series has been built at least once.
  void updateChart(bool fit);

  // Replays a pending pointer move, then re-arms itself every second.
  static void Timer_CB(void* chart);

  // Shows the chart; when GL cannot be had (no GLX visual, or no context) the
  // chart stays hidden and a box in its place says so.
  void show() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

protected:
  void draw() override;

private:
  Fl_Box* noGlMessage = nullptr;    // set once GL has been found missing
  void reproject();
  void updatePointer();
  void drawScene();  // the drawing after the frame's pointer update
};
