#pragma once
#include <FL/Fl_Gl_Window.H>

#include "chart/chartModel.h"
#include "chart/ohlcs.h"

#include <string>
#include <vector>

class Fl_Box;

// The candle chart: an orthographic view of chart space (x the candle index,
// y the walk value) with the candles, a line at the last close, a crosshair at
// the pointer and the lines of the drawing tools. The right button pans; the
// left button draws a trend line; releasing the left Control key starts a
// projection item. draw() paints; handle() only takes events and asks for a
// redraw. The program hands it each new hit sequence through showSeries.
class ohlcGlWindow : public Fl_Gl_Window {
public:
  ohlcGlWindow(int x, int y, int w, int h, const char* label = nullptr);
  ~ohlcGlWindow() override;

  // What the chart says where OpenGL cannot be had; the text must outlive the chart.
  void noOpenGlLabel(const char* text) { noGlLabel = text; }
  // One line drawn across the middle of the chart, over whatever it shows
  // ("": none), e.g. why it is still black.
  void note(const std::string& text);

  ohlcs ohlc;              // the one candle series of the program
  int visibleCandles = 35; // width of the fitted view in candle slots, at least 3

  // Charts the walk of `hits`, two results a candle, fitted to `visible`
  // candle slots: the one place the series is built from a hit sequence.
  void showSeries(const std::vector<bool>& hits, int visible);

  // Resets the skip count, fits the view when `fit` is set, and redraws.
  // REQUIRES when fitting: the series has been built at least once.
  void updateChart(bool fit);

  // Shows the chart; when GL cannot be had (no GLX visual, or no context) the
  // chart stays hidden and a box in its place says so.
  void show() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

protected:
  void draw() override;

private:
  // Replays the pointer's last move while pendingMove is set. Nothing in the
  // program sets it, so the timer is never armed and an idle chart never wakes.
  static void Timer_CB(void* chart);
  // Sets the viewport to w x h pixels and reprojects on the current context.
  void FixViewport(int w, int h);
  // Makes the target's context current and reprojects it; draws nothing.
  void Regen(ohlcGlWindow* target);
  void reproject();
  void updatePointer();

  // The frame, in the order it is painted.
  void drawCrosshair();
  void drawCandles();
  void drawLastClose();
  void drawTools();
  void drawNote();

  bool pendingMove = false;
  int viewportWidth, viewportHeight;
  viewRect view;
  double zNear = -1, zFar = 1;
  int pointerX = 0, pointerY = 0; // pixels from the chart's top-left corner, y down
  chartPoint pointerChart;        // the pointer in chart coordinates
  bool panning = false;
  double panAnchorX = 0, panAnchorY = 0;
  chartTools tools;               // tool mode, active item, click count, tool items
  Fl_Box* noGlMessage = nullptr;  // set once GL has been found missing
  const char* noGlLabel = "OpenGL is not available";
  std::string note_;
};
