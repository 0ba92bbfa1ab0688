#pragma once
// The connection to the X server, opened before anything else.
#include <vector>

// Opens the display named by DISPLAY for FLTK. Returns false when there is
// none; FLTK's own attempt would end the program with a bare "Can't open display".
bool AppOpenDisplay();

// Mesa's software driver draws on the calling thread (LP_NUM_THREADS=0)
// under an address-space or data limit (ulimit -v), where the stacks and
// memory of its drawing threads can take more than the limit leaves and the
// driver then ends the program, and where the threads it starts cannot all
// run (ulimit -u, a pids cgroup at its limit), where it would wait for them
// for ever. To be called before the first GL call; a GL setting of the
// player's stays.
void AppFitGlToLimits();
// Once the driver has loaded (it reads its setting then): the setting made
// by AppFitGlToLimits is taken back, so that programs started from here do
// not inherit it.
void AppGlLoaded();

// Each screen's work area as x, y, w, h, four numbers a screen: the screen
// less the desktop's panels (_NET_WORKAREA) under a window manager that says,
// else the screen itself. REQUIRES: the display is open.
std::vector<int> AppWorkAreas();

// The frame the window manager draws around `window` as left, right, top,
// bottom: for the shown window what it says (_NET_FRAME_EXTENTS), else the
// frame as drawn; before it is shown what it would draw (asked with
// _NET_REQUEST_FRAME_EXTENTS, waiting a moment for the answer), 0s and
// `guessed` true when it gives no answer; 0s with no window manager.
std::vector<int> AppFrameExtents(void* window, bool* guessed = nullptr);

// False when the address space left under ulimit -v is too small for Mesa's
// software GL driver to load and run: with a little less than it needs it
// does not fail cleanly but ends the program (an uncaught std::bad_alloc
// while it loads, a double free while it makes a context), so the chart does
// without GL instead of trying.
bool AppRoomForGl();
