/*
 * Startup steps that give FLTK an open X connection and set an environment variable under memory
 * limits.
 */
#include "gui/display.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <sys/resource.h>

#include <cstdlib>

bool AppOpenDisplay() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  fl_open_display(d);
  return true;
}

void AppFitGlToLimits() {
  rlimit as{}, data{};
  // Soft limits decide; a failed getrlimit counts as unlimited.
  const bool limited = (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY) ||
                       (getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY);
  if (limited) setenv("LP_NUM_THREADS", "0", 0);
}
