#pragma once
// The connection to the X server, opened before anything else.

// Opens the display named by DISPLAY for FLTK. Returns false when there is
// none; FLTK's own attempt would end the program with a bare "Can't open display".
bool AppOpenDisplay();

// Under an address-space or data limit (ulimit -v), Mesa's software driver
// draws on the calling thread: the stacks and memory of its drawing threads
// can take more than the limit leaves, and the driver then ends the program.
// To be called before the first GL call; a GL setting of the player's stays.
void AppFitGlToLimits();

// False when the address space left under ulimit -v is too small for Mesa's
// software GL driver to load and run: with a little less than it needs it
// does not fail cleanly but ends the program (an uncaught std::bad_alloc
// while it loads, a double free while it makes a context), so the chart does
// without GL instead of trying.
bool AppRoomForGl();
