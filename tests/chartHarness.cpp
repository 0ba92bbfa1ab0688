// The chart alone, for the window test: a window the size of the program's with
// the chart at the program's place and size, showing the candles of the bits
// given as the first argument ("1101...") fitted for 22 visible candles.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <vector>

#include "gui/ohlcGlWindow.h"

int main(int argc, char** argv) {
  Fl_Double_Window win(420, 409, "chart harness");
  ohlcGlWindow* chart = new ohlcGlWindow(0, 0, 250, 200);
  win.end();
  win.show();

  std::vector<bool> bits;
  if (argc > 1)
    for (const char* c = argv[1]; *c; ++c) bits.push_back(*c == '1');
  chart->showSeries(bits, 22);
  return Fl::run();
}
