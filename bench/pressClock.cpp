// The press clock: preloaded into the built program (LD_PRELOAD), it logs the
// presses that reach the program, each GL buffer swap's end, and each new
// split the window shows, so that bench/press_latency.sh can time a press from
// outside. The log is the file named by ZUNO_PRESSCLOCK_LOG, one line each,
// NS in CLOCK_MONOTONIC nanoseconds when the program read or did it:
//   release NS XMS         a button release, XMS the X server's time of the event (ms)
//   keypress NS XMS KEY    a key press (a repeat of a held key too), KEY its keysym
//   keyrelease NS XMS KEY  a key release (X sends one before each repeat)
//   swap NS PICTURE        a buffer swap has ended; PICTURE hashes the frame it showed
//   tip NS WIDGET HASH     a widget's tooltip was set, HASH hashing the text
// The arrows' tooltips name the bets each side keeps and are renewed after every
// search; the chart shows the split's hits. A new split changes one or both
// (the two stay the same only for splits that agree on nearly every number),
// and the first swap after it shows it.
// Xvfb stamps events with its monotonic clock in ms, the same clock as NS: the
// press is timed from when it happened, not from when a busy program read it.
// Without the variable it only forwards the calls.
// FLTK 1.3 reads X events with XNextEvent, and takes the key press of a repeat
// that follows the release X sends before it with XCheckIfEvent.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

class Fl_Widget;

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

long long nowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// One write(2) per line, appended: lines never interleave. A lost line shows
// in the measurement as a press with no answer, so its error is not kept.
void writeLine(const char* line, int n) {
  if (n <= 0) return;
  const ssize_t written = write(logFd, line, static_cast<size_t>(n));
  (void)written;
}

void stampEvent(const XEvent& event) {
  if (logFd < 0) return;
  const char* what = event.type == ButtonRelease ? "release"
                     : event.type == KeyPress    ? "keypress"
                     : event.type == KeyRelease  ? "keyrelease"
                                                 : nullptr;
  if (!what) return;
  // Buttons and keys keep their time at the same place in the event.
  const long long ns = nowNs();
  char line[96];
  if (event.type == ButtonRelease) {
    writeLine(line, std::snprintf(line, sizeof line, "%s %lld %lu\n", what, ns, static_cast<unsigned long>(event.xbutton.time)));
    return;
  }
  XKeyEvent key = event.xkey;
  const KeySym sym = XLookupKeysym(&key, 0);
  writeLine(line, std::snprintf(line, sizeof line, "%s %lld %lu %lx\n", what, ns, static_cast<unsigned long>(key.time),
                                static_cast<unsigned long>(sym)));
}

template <typename Fn>
Fn nextDefinition(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

uint64_t fnv1a(const unsigned char* bytes, size_t n, uint64_t h = 14695981039346656037ull) {
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

void noteTip(const Fl_Widget* widget, const char* text) {
  if (logFd < 0) return;
  const uint64_t hash = text ? fnv1a(reinterpret_cast<const unsigned char*>(text), std::strlen(text)) : 0;
  char line[96];
  writeLine(line, std::snprintf(line, sizeof line, "tip %lld %p %016llx\n", nowNs(), static_cast<const void*>(widget),
                                static_cast<unsigned long long>(hash)));
}

// The frame about to be shown, hashed from the back buffer (the chart is a few
// hundred pixels a side: well under a millisecond).
uint64_t pictureHash() {
  GLint box[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, box);
  if (box[2] <= 0 || box[3] <= 0) return 0;
  static std::vector<unsigned char> pixels;
  pixels.resize(static_cast<size_t>(box[2]) * static_cast<size_t>(box[3]) * 4);
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(box[0], box[1], box[2], box[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  return fnv1a(pixels.data(), pixels.size());
}

} // namespace

extern "C" int XNextEvent(Display* display, XEvent* event) {
  static const auto real = nextDefinition<int (*)(Display*, XEvent*)>("XNextEvent");
  const int result = real(display, event);
  stampEvent(*event);
  return result;
}

extern "C" Bool XCheckIfEvent(Display* display, XEvent* event, Bool (*predicate)(Display*, XEvent*, XPointer),
                              XPointer arg) {
  static const auto real =
      nextDefinition<Bool (*)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer)>("XCheckIfEvent");
  const Bool found = real(display, event, predicate, arg);
  if (found) stampEvent(*event);
  return found;
}

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  static const auto real = nextDefinition<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
  const uint64_t picture = logFd < 0 ? 0 : pictureHash();
  real(display, drawable);
  if (logFd < 0) return;
  char line[64];
  writeLine(line, std::snprintf(line, sizeof line, "swap %lld %016llx\n", nowNs(), static_cast<unsigned long long>(picture)));
}

// Fl_Widget::copy_tooltip(const char*), which FLTK's shared library exports.
extern "C" void _ZN9Fl_Widget12copy_tooltipEPKc(Fl_Widget* widget, const char* text) {
  static const auto real = nextDefinition<void (*)(Fl_Widget*, const char*)>("_ZN9Fl_Widget12copy_tooltipEPKc");
  noteTip(widget, text);
  real(widget, text);
}
