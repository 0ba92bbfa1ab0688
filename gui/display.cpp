#include "gui/display.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <sys/resource.h>

#include <cstdlib>

#include "engine/memoryLimits.h"

bool AppOpenDisplay() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  fl_open_display(d);
  return true;
}

void AppFitGlToLimits() {
  rlimit as{}, data{};
  const bool limited = (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY) ||
                       (getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY);
  if (limited) setenv("LP_NUM_THREADS", "0", 0);
}

bool AppRoomForGl() {
  // Measured with Mesa 22.3's llvmpipe: with up to about 213 MB of room left
  // it ended the program in one of those ways, from about 200 MB it failed to
  // map its libraries and gave up cleanly; 220 MB leaves a margin above that.
  constexpr size_t kGlRoom = size_t{220} << 20;
  return currentLimits().addressSpace >= kGlRoom;
}
