/*
 * updateChart only schedules a redraw; the draw that follows clears the colour and depth buffers.
 */
#include "chart/ohlcGlWindow.h"

#include <FL/gl.h>

ohlcGlWindow::ohlcGlWindow(int x, int y, int w, int h, const char* label)
    : Fl_Gl_Window(x, y, w, h, label) {
  // The base constructor leaves this window as FLTK's current group; unless closed here, widgets
  // created next would become its children.
  end();
}

void ohlcGlWindow::updateChart(bool) { redraw(); }

void ohlcGlWindow::draw() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
