#pragma once
// The program's end from outside the window: SIGTERM, SIGINT and SIGHUP, and
// the loss of the X connection (the server ended or killed).

// From now on each of those runs `finish` once on the GUI thread, then ends
// the program: for a signal from the event loop, and then by that signal; for
// a lost server from Xlib's I/O error handler, where no X call can be made,
// and then with status 1. SIGPIPE is ignored, so a write to a closed pipe or
// socket fails (EPIPE) instead of ending the program. A signal ignored when
// the program started (nohup's SIGHUP, SIGINT in a background job) stays so.
// REQUIRES: the display is open.
void AppOnEnd(void (*finish)());
