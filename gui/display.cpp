#include "gui/display.h"

#include <FL/Fl.H>
#include <FL/x.H>

bool AppOpenDisplay() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  fl_open_display(d);
  return true;
}
