#pragma once
#include <FL/Fl_Gl_Window.H>

#include "chart/ohlcs.h"

// The candle chart. (Drawing and interaction are still to come.)
class ohlcGlWindow : public Fl_Gl_Window {
public:
  ohlcGlWindow(int x, int y, int w, int h, const char* label = nullptr);

  ohlcs ohlc;            // the one candle series of the program
  int visibleCandles = 35;

  void updateChart(bool fit);

protected:
  void draw() override;
};
