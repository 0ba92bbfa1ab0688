// The press clock: preloaded into the built program (LD_PRELOAD), it logs when
// a button release reaches the program and when each GL buffer swap has ended,
// so that bench/press_latency.sh can time a press from outside. The log is the
// file named by ZUNO_PRESSCLOCK_LOG, one line each: "release NS" or "swap NS",
// CLOCK_MONOTONIC nanoseconds. Without the variable it only forwards the calls.
// FLTK 1.3 reads every X event with XNextEvent (it also imports XPeekEvent and
// XWindowEvent, but neither hands it a button release).
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

int logFd = -1;

// Opened once, at load: no lock is needed on the calls' path.
__attribute__((constructor)) void openLog() {
  const char* path = std::getenv("ZUNO_PRESSCLOCK_LOG");
  if (!path || !*path) return;
  logFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // A program this one starts (Tip's opener) inherits the preload, but must
  // not write its own clicks into the log.
  unsetenv("ZUNO_PRESSCLOCK_LOG");
}

void stamp(const char* what) {
  if (logFd < 0) return;
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%s %lld\n", what,
                              static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
  // One write(2) per line, appended: lines never interleave. A lost line shows
  // in the measurement as a press with no swap, so its error is not kept.
  const ssize_t written = write(logFd, line, static_cast<size_t>(n));
  (void)written;
}

template <typename Fn>
Fn nextDefinition(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int XNextEvent(Display* display, XEvent* event) {
  static const auto real = nextDefinition<int (*)(Display*, XEvent*)>("XNextEvent");
  const int result = real(display, event);
  if (event->type == ButtonRelease) stamp("release");
  return result;
}

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  static const auto real = nextDefinition<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
  real(display, drawable);
  stamp("swap");
}
