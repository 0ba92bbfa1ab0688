#include "gui/ohlcGlWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>
#include <GL/glu.h>

ohlcGlWindow::ohlcGlWindow(int x, int y, int w, int h, const char* label)
    : Fl_Gl_Window(x, y, w, h, label),
      viewportWidth(w),
      viewportHeight(h),
      viewport{0, 0, w, h},
      projection{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {
  ohlc.candleLen = 2;
  ohlc.skip = 0;
  Fl::add_timeout(1.0, Timer_CB, this);
  end();
}

ohlcGlWindow::~ohlcGlWindow() { Fl::remove_timeout(Timer_CB, this); }

void ohlcGlWindow::show() {
  if (noGlMessage) return;
  if (can_do()) {
    Fl_Gl_Window::show();
    if (shown()) {
      make_current();
      if (context()) return;
      hide();
    }
  }
  // Without GL the rest of the window still works: the chart just has nothing to draw on.
  Fl_Group* owner = parent();
  if (!owner) return;
  noGlMessage = new Fl_Box(FL_FLAT_BOX, x(), y(), w(), h(), "OpenGL is not available");
  noGlMessage->color(FL_BLACK);
  noGlMessage->labelcolor(FL_WHITE);
  owner->add(noGlMessage);
  noGlMessage->redraw();
}

void ohlcGlWindow::reproject() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(view.left, view.right, view.bottom, view.top, zNear, zFar);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
}

void ohlcGlWindow::FixViewport(int w, int h) {
  // On a fresh context the current matrix is the model-view: this is where it
  // becomes the identity that the chart relies on from then on.
  glLoadIdentity();
  viewportWidth = w;
  viewportHeight = h;
  glViewport(0, 0, w, h);
  viewport[0] = 0;
  viewport[1] = 0;
  viewport[2] = w;
  viewport[3] = h;
  reproject();
}

void ohlcGlWindow::Regen(ohlcGlWindow* target) {
  target->make_current();
  target->reproject();
}

void ohlcGlWindow::updateChart(bool fit) {
  prepareChart(ohlc, visibleCandles, fit, view);
  // Without a window there is no context yet; the first draw shows the new view.
  if (!shown()) return;
  make_current();
  reproject();
  handle(FL_SHOW);
}

void ohlcGlWindow::draw() { handle(FL_SHOW); }

void ohlcGlWindow::resize(int x, int y, int w, int h) {
  Fl_Gl_Window::resize(x, y, w, h);
  FixViewport(w, h);
  // The drawing routine's base FL_SHOW would map a chart that is not shown yet.
  if (shown()) handle(FL_SHOW);
}

void ohlcGlWindow::updatePointer() {
  const int px = Fl::event_x_root() - x_root();
  const int py = Fl::event_y_root() - y_root();
  if (px == pointerX && py == pointerY) return;
  pointerX = px;
  pointerY = py;
  double modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glPushMatrix();
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  glPopMatrix();
  gluUnProject(px, viewportHeight - py, 0.5, modelView, projection, viewport,
               &pointerChart.x, &pointerChart.y, &pointerChart.z);
}

int ohlcGlWindow::handle(int event) {
  if (event == FL_SHOW) {
    // A direct run (outside draw) still needs the toolkit to repaint and swap.
    redraw();
    if (!valid()) {
      valid(1);
      FixViewport(w(), h());
    }
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  updatePointer();
  int result = Fl_Gl_Window::handle(event);
  bool drawNow = false;
  switch (event) {
    case FL_SHOW:
      drawScene();
      break;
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
        drawNow = true;
        result = 1;
      } else if (Fl::event_key() == FL_Button + 1) {
        drawNow = tools.press(pointerChart.x, pointerChart.y);
        result = 1;
      }
      break;
    case FL_DRAG:
      if (panning) {
        panView(view, panAnchorX, panAnchorY, pointerChart.x, pointerChart.y);
        make_current();
        reproject();
        drawNow = true;
      }
      break;
    case FL_RELEASE:
      panning = false;
      tools.release();
      drawNow = true;
      break;
    case FL_MOVE:
      make_current();
      tools.move(pointerChart.x, pointerChart.y);
      drawNow = true;
      break;
    case FL_KEYUP:
      if (Fl::event_key() == FL_Control_L) drawNow = tools.controlReleased();
      break;
    case FL_SHORTCUT:
      // Used up only while a trend line is drawn, so that Escape otherwise
      // still reaches the main window.
      if (Fl::event_key() == FL_Escape && tools.escape()) result = 1;
      break;
    default:
      break;
  }
  if (drawNow) handle(FL_SHOW);
  return result;
}

void ohlcGlWindow::Timer_CB(void* data) {
  ohlcGlWindow* chart = static_cast<ohlcGlWindow*>(data);
  if (chart->pendingMove) {
    chart->pendingMove = false;
    if (chart->shown()) {
      chart->make_current();
      chart->handle(FL_MOVE);
    }
  }
  Fl::repeat_timeout(1.0, Timer_CB, data);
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

void ohlcGlWindow::drawScene() {
  if (Fl::belowmouse() == this) {
    Regen(this);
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

  if (n > 0) {
    glColor3f(0.1f, 0.3f, 0.1f);
    glBegin(GL_LINES);
    glVertex2d(0, close[n - 1]);
    glVertex2d(n - 1, close[n - 1]);
    glEnd();
  }

  for (const toolItem& item : tools.items) {
    if (item.kind != projectionMode) continue;
    glBegin(GL_LINES);
    vertexOf(item, 0);
    vertexOf(item, 1);
    vertexOf(item, 2);
    vertexOf(item, 3);
    vertexOf(item, 4);
    vertexOf(item, 5);
    vertexOf(item, 7);
    vertexOf(item, 6);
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
