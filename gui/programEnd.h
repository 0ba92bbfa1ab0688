#pragma once
// The program's end from outside the window: SIGTERM, SIGINT and SIGHUP, and
// the loss of the X connection (the server ended or killed).

// From now on each of those runs `finish` once on the GUI thread, then ends
// the program: for a signal from the event loop, and then by that signal; for
// a lost server from Xlib's I/O error handler, where no X call can be made,
// and then with status 1. SIGPIPE is ignored, so a write to a closed pipe or
// socket fails (EPIPE) instead of ending the program. A signal ignored when
// the program started (nohup's SIGHUP, SIGINT in a background job) stays so.
// When the event loop has not ended the program kEndGrace seconds after such
// a signal (its thread is stuck, in a GL driver say), `lastSave` is run from
// a signal handler, so it must be async-signal-safe (lastSave.h); it returns
// false to be run again a moment later. Then the program ends by the signal,
// whatever that save does after kLastSaveLimit more seconds.
// REQUIRES: the display is open.
constexpr unsigned kEndGrace = 2, kLastSaveLimit = 5;
void AppOnEnd(void (*finish)(), bool (*lastSave)());
