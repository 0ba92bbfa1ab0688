/*
 * Holds one scale factor for the whole program; changing it updates FLTK's defaults, but widgets
 * already placed keep their boxes until placeScaled runs on them again.
 */
#include "gui/scale.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Widget.H>
#include <FL/x.H>

#include <X11/Xresource.h>

#include <cmath>

namespace {
double current = 1;

// FLTK's own sizes at 1, read before the first change.
struct designSizes {
  int normal = FL_NORMAL_SIZE;
  int scrollbar = Fl::scrollbar_size();
};
const designSizes& design() {
  static const designSizes sizes;
  return sizes;
}
} // namespace

double guiScale() { return current; }

int scaled(int length) { return static_cast<int>(std::lround(length * current)); }

void setGuiScale(double scale) {
  // Must precede the assignments below: the first call captures the unscaled sizes, so scales
  // don't compound (14 at 1.5 gives 21, then at 2 gives 28, not 42).
  const designSizes& d = design();
  current = scale;
  FL_NORMAL_SIZE = scaled(d.normal);
  Fl_Tooltip::size(FL_NORMAL_SIZE);
  Fl::scrollbar_size(scaled(d.scrollbar));
}

void placeScaled(Fl_Widget* widget, int x, int y, int w, int h) {
  const int left = scaled(x), top = scaled(y);
  // At 1.5, x=1 and w=1 give edges 2 and 3, so width 1; scaled(w) would be 2 and overlap a
  // neighbour starting at 3.
  widget->resize(left, top, scaled(x + w) - left, scaled(y + h) - top);
}

std::string AppXftDpi() {
  fl_open_display();
  const char* resources = XResourceManagerString(fl_display);
  if (resources == nullptr) return "";
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (db == nullptr) return "";
  char* type = nullptr;
  XrmValue value{};
  std::string dpi;
  // The value points into db, so it is copied before the database is destroyed.
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) dpi = value.addr;
  XrmDestroyDatabase(db);
  return dpi;
}

