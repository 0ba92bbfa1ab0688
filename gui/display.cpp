#include "gui/display.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "engine/memoryLimits.h"

bool AppOpenDisplay() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  fl_open_display(d);
  return true;
}

namespace {
bool glSwitchOurs = false; // LP_NUM_THREADS was set here, not by the player

void* waitForGate(void* gate) {
  char byte;
  while (read(*static_cast<int*>(gate), &byte, 1) < 0 && errno == EINTR) {
  }
  return nullptr;
}

// True when `n` threads can run at once beside this one: each is started and
// held until all are, then let go. A limit on processes (RLIMIT_NPROC) or a
// pids cgroup shows as a start that fails.
bool threadsCanRun(int n) {
  int gate[2];
  if (pipe2(gate, O_CLOEXEC) != 0) return false;
  pthread_attr_t small;
  pthread_attr_init(&small);
  pthread_attr_setstacksize(&small, 64 * 1024); // they only wait
  std::vector<pthread_t> started;
  started.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    pthread_t t;
    if (pthread_create(&t, &small, waitForGate, &gate[0]) != 0) break;
    started.push_back(t);
  }
  pthread_attr_destroy(&small);
  close(gate[1]); // every read returns: the threads end
  for (pthread_t t : started) pthread_join(t, nullptr);
  close(gate[0]);
  return started.size() == static_cast<size_t>(n);
}
} // namespace

void AppFitGlToLimits() {
  if (std::getenv("LP_NUM_THREADS") != nullptr) return; // the player's own setting stays
  rlimit as{}, data{};
  const bool limited = (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY) ||
                       (getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY);
  // Mesa 22.3's llvmpipe starts a pool and a rasterizer of a thread per
  // processor each (at most 32 here), and waits for ever inside the first
  // draw for threads that never started: all of them must be able to run.
  const long cpus = std::clamp(sysconf(_SC_NPROCESSORS_ONLN), 1L, 32L);
  if (limited || !threadsCanRun(static_cast<int>(2 * cpus + 1))) {
    setenv("LP_NUM_THREADS", "0", 1);
    glSwitchOurs = true;
  }
}

void AppGlLoaded() {
  // Programs started from here (the browser) find their own limits.
  if (glSwitchOurs) unsetenv("LP_NUM_THREADS");
  glSwitchOurs = false;
}

namespace {
// The 32-bit items of `prop` on `w` (CARDINAL, WINDOW), empty when it has none.
std::vector<long> cardinals(Display* d, Window w, const char* prop) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(d, w, XInternAtom(d, prop, False), 0, 1024, False, AnyPropertyType, &type, &format, &items,
                         &after, &data) == Success &&
      data && format == 32)
    out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
  if (data) XFree(data);
  return out;
}

bool windowManagerRuns(Display* d) { return !cardinals(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK").empty(); }
} // namespace

std::vector<int> AppWorkAreas() {
  std::vector<int> areas;
  Display* d = fl_display;
  const Window root = DefaultRootWindow(d);
  std::vector<long> work = cardinals(d, root, "_NET_WORKAREA");
  const std::vector<long> desktop = cardinals(d, root, "_NET_CURRENT_DESKTOP");
  const size_t at = desktop.empty() ? 0 : static_cast<size_t>(desktop[0]) * 4;
  const bool known = windowManagerRuns(d) && at + 3 < work.size() && work[at + 2] > 0 && work[at + 3] > 0;
  for (int n = 0; n < Fl::screen_count(); ++n) {
    int x, y, w, h;
    Fl::screen_xywh(x, y, w, h, n);
    if (known) {
      // The work area spans every screen: each screen keeps its own part of it.
      const long left = std::max<long>(x, work[at]), top = std::max<long>(y, work[at + 1]);
      const long right = std::min<long>(x + w, work[at] + work[at + 2]);
      const long bottom = std::min<long>(y + h, work[at + 1] + work[at + 3]);
      if (right > left && bottom > top) {
        x = static_cast<int>(left), y = static_cast<int>(top);
        w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
      }
    }
    areas.insert(areas.end(), {x, y, w, h});
  }
  return areas;
}

namespace {
// The frame around the shown window `w` as drawn: the window manager's window
// that holds it (the child of the root it is in) less `w`, both cut to the
// root window, since a frame's shadows may reach beyond the screen's edges.
std::vector<int> drawnFrame(Display* d, Window w) {
  std::vector<int> frame{0, 0, 0, 0};
  const Window root = DefaultRootWindow(d);
  Window top = w;
  for (;;) {
    Window rootOf = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, top, &rootOf, &parent, &children, &count)) return frame;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    top = parent;
  }
  const auto onScreen = [&](Window of, long box[4]) { // left, top, right, bottom
    XWindowAttributes a{};
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(d, of, &a) || !XTranslateCoordinates(d, of, root, 0, 0, &x, &y, &child)) return false;
    box[0] = std::max(x, 0), box[1] = std::max(y, 0);
    box[2] = std::min<long>(x + a.width, DisplayWidth(d, DefaultScreen(d)));
    box[3] = std::min<long>(y + a.height, DisplayHeight(d, DefaultScreen(d)));
    return true;
  };
  long outer[4], inner[4];
  if (top == w || !onScreen(top, outer) || !onScreen(w, inner)) return frame;
  const long sides[4] = {inner[0] - outer[0], outer[2] - inner[2], inner[1] - outer[1], outer[3] - inner[3]};
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<int>(std::clamp<long>(sides[i], 0, 1000));
  return frame;
}
} // namespace

std::vector<int> AppFrameExtents(void* window, bool* guessed) {
  auto* win = static_cast<Fl_Window*>(window);
  Display* d = fl_display;
  std::vector<int> frame{0, 0, 0, 0};
  if (guessed) *guessed = false;
  if (!windowManagerRuns(d)) return frame;
  const auto take = [&](const std::vector<long>& got) {
    if (got.size() != 4) return false;
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<int>(std::clamp<long>(got[i], 0, 1000));
    return true;
  };
  if (win->shown()) {
    // Weston's XWayland window manager says nothing of its frames: the one it drew.
    if (!take(cardinals(d, fl_xid(win), "_NET_FRAME_EXTENTS"))) frame = drawnFrame(d, fl_xid(win));
    return frame;
  }
  // Not shown yet: a window manager that supports it says on a window of ours
  // what frame it would give; a short wait, for one that does not answer.
  const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, probe, PropertyChangeMask);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = probe;
  e.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  e.xclient.format = 32;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::milliseconds(500);
  for (bool answered = false; !answered;) {
    XEvent ev;
    while (!answered && XCheckTypedWindowEvent(d, probe, PropertyNotify, &ev)) answered = ev.xproperty.atom == extents;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
    if (answered || left <= 0) break;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
    XEventsQueued(d, QueuedAfterReading);
  }
  if (!take(cardinals(d, probe, "_NET_FRAME_EXTENTS")) && guessed) *guessed = true;
  XDestroyWindow(d, probe);
  XFlush(d);
  return frame;
}

bool AppRoomForGl() {
  // Measured with Mesa 22.3's llvmpipe: with up to about 213 MB of room left
  // it ended the program in one of those ways, from about 200 MB it failed to
  // map its libraries and gave up cleanly; 220 MB leaves a margin above that.
  constexpr size_t kGlRoom = size_t{220} << 20;
  return currentLimits().addressSpace >= kGlRoom;
}
