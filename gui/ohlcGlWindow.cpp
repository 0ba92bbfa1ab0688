#include "gui/ohlcGlWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include "gui/display.h"
#include "gui/scale.h"
#include "gui/win.h"

ohlcGlWindow::ohlcGlWindow(int x, int y, int w, int h, const char* label)
    : Fl_Gl_Window(x, y, w, h, label), viewportWidth(w), viewportHeight(h) {
  end();
}

void ohlcGlWindow::showSeries(const std::vector<bool>& hits, int visible) {
  // The skip count is 0 already: updateChart sets it back after every build,
  // and nothing else changes it.
  ohlc.candleLen = 2;
  ohlc.toOhLcFromBin(hits);
  visibleCandles = visible;
  updateChart(true);
}

ohlcGlWindow::~ohlcGlWindow() { Fl::remove_timeout(Timer_CB, this); }

void ohlcGlWindow::show() {
  if (noGlMessage) return;
  {
    // A driver that cannot load (no memory for it under ulimit -v) leaves GLX
    // answering with X errors, which would otherwise end the program.
    AppXErrorTrap trap;
    if (AppRoomForGl() && can_do()) {
      Fl_Gl_Window::show();
      if (shown()) {
        make_current();
        if (context() && !trap.caught()) return;
        hide();
      }
    }
  }
  // Without GL the rest of the window still works: the chart just has nothing to draw on.
  Fl_Group* owner = parent();
  if (!owner) return;
  noGlMessage = new Fl_Box(FL_FLAT_BOX, x(), y(), w(), h(), noGlLabel);
  noGlMessage->color(FL_BLACK);
  noGlMessage->labelcolor(FL_WHITE);
  owner->add(noGlMessage);
  noGlMessage->redraw();
}

void ohlcGlWindow::reproject() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(view.left, view.right, view.bottom, view.top, zNear, zFar);
}

void ohlcGlWindow::FixViewport(int w, int h) {
  // On a fresh context the current matrix is the model-view: this is where it
  // becomes the identity that the chart relies on from then on.
  glLoadIdentity();
  viewportWidth = w;
  viewportHeight = h;
  glViewport(0, 0, w, h);
  reproject();
}

void ohlcGlWindow::Regen(ohlcGlWindow* target) {
  target->make_current();
  target->reproject();
}

void ohlcGlWindow::updateChart(bool fit) {
  prepareChart(ohlc, visibleCandles, fit, view);
  redraw();
}

void ohlcGlWindow::resize(int x, int y, int w, int h) {
  Fl_Gl_Window::resize(x, y, w, h); // invalidates the context: the next draw sets the viewport
  viewportWidth = w;
  viewportHeight = h;
  if (noGlMessage) {
    noGlMessage->resize(x, y, w, h);
    noGlMessage->labelsize(FL_NORMAL_SIZE);
  }
  redraw();
}

void ohlcGlWindow::updatePointer() {
  const int px = Fl::event_x_root() - x_root();
  const int py = Fl::event_y_root() - y_root();
  if (px == pointerX && py == pointerY) return;
  pointerX = px;
  pointerY = py;
  pointerChart = pixelToChart(px, py, view, viewportWidth, viewportHeight);
}

int ohlcGlWindow::handle(int event) {
  updatePointer();
  int result = Fl_Gl_Window::handle(event);
  bool changed = false;
  switch (event) {
    case FL_ENTER:
      if (Fl_Window* win = window()) win->cursor(FL_CURSOR_NONE, FL_BLACK, FL_WHITE);
      break;
    case FL_LEAVE:
      if (Fl_Window* win = window()) win->cursor(FL_CURSOR_DEFAULT, FL_BLACK, FL_WHITE);
      break;
    case FL_PUSH:
      if (Fl::event_key() == FL_Button + 3) {
        // A second right press while panning keeps the first anchor.
        if (!panning) {
          panning = true;
          panAnchorX = pointerChart.x;
          panAnchorY = pointerChart.y;
        }
        changed = true;
        result = 1;
      } else if (Fl::event_key() == FL_Button + 1) {
        changed = tools.press(pointerChart.x, pointerChart.y);
        result = 1;
      }
      break;
    case FL_DRAG:
      if (panning) {
        panView(view, panAnchorX, panAnchorY, pointerChart.x, pointerChart.y);
        changed = true;
      }
      break;
    case FL_RELEASE:
      panning = false;
      tools.release();
      changed = true;
      break;
    case FL_MOVE:
      tools.move(pointerChart.x, pointerChart.y);
      changed = true;
      break;
    case FL_KEYUP:
      if (Fl::event_key() == FL_Control_L) changed = tools.controlReleased();
      break;
    case FL_SHORTCUT:
      // Used up only while a trend line is drawn, so that Escape otherwise
      // still reaches the main window.
      if (Fl::event_key() == FL_Escape && tools.escape()) result = 1;
      break;
    default:
      break;
  }
  if (changed) redraw();
  return result;
}

void ohlcGlWindow::Timer_CB(void* data) {
  ohlcGlWindow* chart = static_cast<ohlcGlWindow*>(data);
  chart->pendingMove = false;
  if (chart->shown()) chart->handle(FL_MOVE);
}

void ohlcGlWindow::draw() {
  if (!valid()) FixViewport(w(), h());
  Regen(this);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Lines as wide in device pixels as the rest of the window is scaled.
  glLineWidth(static_cast<GLfloat>(guiScale()));
  updatePointer();
  drawCrosshair();
  drawCandles();
  drawLastClose();
  drawTools();
  drawNote();
}

void ohlcGlWindow::note(const std::string& text) {
  if (text == note_) return;
  note_ = text;
  redraw();
}

void ohlcGlWindow::drawNote() {
  if (note_.empty()) return;
  // In window pixels, whatever the chart's view.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, w(), 0, h(), -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // A line that starts left of the chart would not be drawn at all: smaller
  // type until it fits.
  int size = FL_NORMAL_SIZE;
  gl_font(FL_HELVETICA, size);
  while (size > 8 && gl_width(note_.c_str()) > w() - 8) gl_font(FL_HELVETICA, --size);
  gl_color(FL_WHITE);
  const double width = gl_width(note_.c_str());
  // Word by word: FLTK's GL font draws a space without moving on. Each word
  // ends where its glyphs moved the raster position.
  double x = width < w() ? (w() - width) / 2 : 0;
  const double space = gl_width(" ");
  for (size_t at = 0; at < note_.size();) {
    size_t end = note_.find(' ', at);
    if (end == std::string::npos) end = note_.size();
    const std::string word = note_.substr(at, end - at);
    gl_draw(word.c_str(), static_cast<float>(x), static_cast<float>(h() / 2));
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    x = raster[0] + space;
    at = end + 1;
  }
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

namespace {

struct rgb {
  float r, g, b;
};

// Body corner colours, corner 1 to 4: (X - 0.4, open), (X + 0.4, open),
// (X + 0.4, close), (X - 0.4, close).
constexpr rgb fallingCorners[4] = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}};
constexpr rgb risingCorners[4] = {{1, 1, 1}, {0, 1, 1}, {1, 1, 0}, {0, 1, 0}};

void vertexOf(const toolItem& item, int k) { glVertex3fv(item.point(k)); }

}  // namespace

void ohlcGlWindow::drawCrosshair() {
  if (Fl::belowmouse() != this) return;
  glColor3f(0.3f, 0.4f, 0.3f);
  glBegin(GL_LINES);
  glVertex2d(0, pointerChart.y);
  glVertex2d(10000, pointerChart.y);
  glVertex2d(pointerChart.x, -10000);
  glVertex2d(pointerChart.x, 10000);
  glEnd();
}

// Wicks and flat ticks set no colour of their own: they take whatever the
// previous candle (or the crosshair) left current.
void ohlcGlWindow::drawCandles() {
  const std::vector<float>& open = ohlc.open();
  const std::vector<float>& high = ohlc.high();
  const std::vector<float>& low = ohlc.low();
  const std::vector<float>& close = ohlc.close();
  const int n = ohlc.size();
  for (int i = 0; i < n; ++i) {
    const double x = i;
    glBegin(GL_LINES);
    glVertex2d(x, high[i]);
    glVertex2d(x, low[i]);
    glEnd();
    if (open[i] == close[i]) {
      glBegin(GL_LINES);
      glVertex2d(x - 0.4, open[i]);
      glVertex2d(x + 0.4, open[i]);
      glEnd();
      continue;
    }
    const rgb* corner = open[i] > close[i] ? fallingCorners : risingCorners;
    const double cornerX[4] = {x - 0.4, x + 0.4, x + 0.4, x - 0.4};
    const float cornerY[4] = {open[i], open[i], close[i], close[i]};
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
      glColor3f(corner[k].r, corner[k].g, corner[k].b);
      glVertex2d(cornerX[k], cornerY[k]);
    }
    glEnd();
  }
}

void ohlcGlWindow::drawLastClose() {
  const int n = ohlc.size();
  if (n == 0) return;
  glColor3f(0.1f, 0.3f, 0.1f);
  glBegin(GL_LINES);
  glVertex2d(0, ohlc.close()[n - 1]);
  glVertex2d(n - 1, ohlc.close()[n - 1]);
  glEnd();
}

// Finished projection items stay; a trend line shows only while it is drawn.
void ohlcGlWindow::drawTools() {
  for (const toolItem& item : tools.items) {
    if (item.kind != projectionMode) continue;
    glBegin(GL_LINES);
    for (int k : {0, 1, 2, 3, 4, 5, 7, 6}) vertexOf(item, k);
    glEnd();
  }
  if (tools.mode == trendLineMode) {
    const toolItem& line = tools.active();
    glColor3f(0.9f, 0.9f, 0.9f);
    glBegin(GL_LINES);
    glVertex2f(line.point(0)[0], line.point(0)[1]);
    glVertex2f(line.point(1)[0], line.point(1)[1]);
    glEnd();
  }
}
