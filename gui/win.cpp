#include "gui/win.h"

#include "engine/memoryLimits.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <new>

extern char** environ;

void AppAllwaysOnTop(void* window) {
  auto* w = static_cast<Fl_Window*>(window);
  if (!w->shown()) return;
  // Setting _NET_WM_STATE ourselves would race the window manager; asking it is the EWMH way.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = fl_xid(w);
  e.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1; // add
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
  e.xclient.data.l[3] = 1; // from a normal application
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(fl_display);
}

void redrawWin(void* window) {
  static_cast<Fl_Widget*>(window)->redraw();
  Fl::flush();
}

namespace {
struct openerRun {
  pid_t pid;
  void (*failed)();
  double every; // seconds between looks, growing: an opener may live as long as the browser
};

// Never blocks: the window stays live however long the opener takes.
void watchOpener(void* data) {
  auto* run = static_cast<openerRun*>(data);
  int status = 0;
  const pid_t got = waitpid(run->pid, &status, WNOHANG);
  if (got == 0 || (got < 0 && errno == EINTR)) {
    run->every = run->every < 1.0 ? run->every * 2 : 1.0;
    Fl::add_timeout(run->every, watchOpener, run);
    return;
  }
  if (got == run->pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) run->failed();
  delete run;
}
} // namespace

void OpenWebsite(const char* address, void (*failed)()) {
  char opener[] = "xdg-open";
  char* argv[] = {opener, const_cast<char*>(address), nullptr};
  pid_t pid = 0;
  // The program ignores SIGPIPE; the opener and what it starts must not inherit that.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  const int err = posix_spawnp(&pid, opener, nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    failed();
    return;
  }
  Fl::add_timeout(0.05, watchOpener, new openerRun{pid, failed, 0.05});
}

namespace {
XErrorHandler trapPrevious = nullptr;
bool trapCaught = false;
int trapError(Display*, XErrorEvent*) {
  trapCaught = true;
  return 0;
}
} // namespace

AppXErrorTrap::AppXErrorTrap() {
  if (fl_display) XSync(fl_display, False); // earlier requests' errors are not this one's
  trapCaught = false;
  trapPrevious = XSetErrorHandler(trapError);
}

AppXErrorTrap::~AppXErrorTrap() {
  if (fl_display) XSync(fl_display, False);
  XSetErrorHandler(trapPrevious);
}

bool AppXErrorTrap::caught() {
  if (fl_display) XSync(fl_display, False);
  return trapCaught;
}

unsigned long AppWindowId(void* window) {
  auto* w = static_cast<Fl_Window*>(window);
  return w->shown() ? static_cast<unsigned long>(fl_xid(w)) : 0;
}

void AppActivateWindow(unsigned long id) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  // A stale id must not end this program through Xlib's default error handler.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = id;
  e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 2; // starting the program again is the user's own request
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XRaiseWindow(d, id);
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
}

// FLTK owns its selections through this window; libfltk exports it, though x.H
// declares it for FLTK's own sources only.
extern Window fl_message_window;

size_t AppClipboardCapacity() {
  if (!fl_display) fl_open_display();
  long words = XExtendedMaxRequestSize(fl_display); // 0 without BIG-REQUESTS
  if (words == 0) words = XMaxRequestSize(fl_display);
  constexpr long kHeader = 64; // the ChangeProperty request's own fields, with room to spare
  return words > kHeader ? static_cast<size_t>(words - kHeader) * 4 : 0;
}

bool AppOwnsClipboard() {
  fl_open_display();
  const Atom clipboard = XInternAtom(fl_display, "CLIPBOARD", False);
  return XGetSelectionOwner(fl_display, clipboard) == fl_message_window;
}

namespace {
void noWork(int, void*) {}

// Waits for an event of `type` on `w` for which `wanted` holds, running
// FLTK's event loop meanwhile; false, with `why`, when the transfer is over
// first (its time up, or cancelled).
template <typename Pred>
bool waitEvent(Display* d, Window w, int type, transferTime& watch, const bool& cancelled, XEvent& e,
               selectionText& why, Pred wanted) {
  const int fd = ConnectionNumber(d);
  for (;;) {
    while (XCheckTypedWindowEvent(d, w, type, &e))
      if (wanted(e)) {
        watch.heard();
        return true;
      }
    if (cancelled) {
      why = selectionText::cancelled;
      return false;
    }
    const long long left = watch.leftMs();
    if (left == 0) {
      why = selectionText::timeUp;
      return false;
    }
    // Returns when this connection has data, or once FLTK handled an event
    // of its own (a repaint, a key that may cancel the transfer).
    Fl::add_fd(fd, FL_READ, noWork);
    Fl::wait(static_cast<double>(left) / 1000.0);
    Fl::remove_fd(fd, FL_READ);
    XEventsQueued(d, QueuedAfterReading);
  }
}

// Lets `text` take `more` bytes: tooLong past `maxBytes`, noMemory when the
// room under the process's memory limits cannot take the larger buffer (the
// kernel would rather end the program than fail an allocation under a cgroup
// limit), otherwise whole, its buffer grown.
selectionText makeRoom(std::string& text, size_t more, size_t maxBytes) {
  if (text.size() > maxBytes || more > maxBytes - text.size()) return selectionText::tooLong;
  const size_t needed = text.size() + more;
  if (needed <= text.capacity()) return selectionText::whole;
  const size_t size = grownCapacity(currentLimits(), text.capacity(), needed, maxBytes);
  if (size == 0) return selectionText::noMemory;
  // A fresh string takes just the size asked; reserve() on a full one may take double.
  std::string grown;
  grown.reserve(size);
  grown.append(text);
  text.swap(grown);
  return selectionText::whole;
}

// The property's type and format, without reading its value.
bool peekProperty(Display* d, Window w, Atom prop, Atom& type, int& format) {
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, prop, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data) !=
      Success)
    return false;
  if (data) XFree(data);
  return true;
}

// Reads and deletes an INCR announcement; its value is the least size the
// text will have (0 when it gives none). Its deletion asks for the parts.
size_t incrBound(Display* d, Window w, Atom prop) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  size_t bound = 0;
  if (XGetWindowProperty(d, w, prop, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data) ==
          Success &&
      format == 32 && items == 1 && data)
    bound = static_cast<uint32_t>(*reinterpret_cast<long*>(data)); // Xlib hands 32-bit items as longs
  if (data) XFree(data);
  XDeleteProperty(d, w, prop);
  return bound;
}

// Reads and deletes the property's 8-bit value, appended to `text`, in pieces:
// the X library holds one piece at a time, and `text` grows, before the first
// is appended, to the size the property has, as makeRoom allows.
selectionText appendProperty(Display* d, Window w, Atom prop, std::string& text, size_t maxBytes) {
  constexpr long kPieceWords = 1 << 18; // 1 MiB
  for (long offset = 0;;) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Deleted with the last piece (the owner of a text sent in parts waits for that).
    if (XGetWindowProperty(d, w, prop, offset, kPieceWords, True, AnyPropertyType, &type, &format, &items,
                           &after, &data) != Success)
      return selectionText::none;
    selectionText got = format == 8 ? makeRoom(text, items + after, maxBytes) : selectionText::none;
    if (got == selectionText::whole && data) text.append(reinterpret_cast<char*>(data), items);
    if (data) XFree(data);
    if (got != selectionText::whole || after == 0) return got;
    offset += static_cast<long>(items / 4);
  }
}

selectionText readSelection(Display* d, Window w, Atom from, Atom prop, unsigned long time, size_t maxBytes,
                          std::string& text, transferTime& watch, const bool& cancelled);
} // namespace

selectionText AppSelectionText(const char* selection, unsigned long time, size_t maxBytes, std::string& text,
                             transferTime& watch, const bool& cancelled) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return selectionText::none;
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, w, PropertyChangeMask);
  const Atom from = XInternAtom(d, selection, False);
  const Atom prop = XInternAtom(d, "ZUNO_PASTE", False);
  selectionText got = selectionText::none;
  text.clear();
  try {
    got = readSelection(d, w, from, prop, time, maxBytes, text, watch, cancelled);
  } catch (const std::bad_alloc&) {
    got = selectionText::noMemory;
  }
  if (got != selectionText::whole) std::string().swap(text);
  XDestroyWindow(d, w);
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return got;
}

namespace {
selectionText readSelection(Display* d, Window w, Atom from, Atom prop, unsigned long time, size_t maxBytes,
                          std::string& text, transferTime& watch, const bool& cancelled) {
  const Atom incr = XInternAtom(d, "INCR", False);
  selectionText why = selectionText::none;
  // A list of files first (a drop of files offers it beside their names as
  // text); GNOME Files, Caja and Nemo copy files as their own list.
  for (const char* name : {"text/uri-list", "x-special/gnome-copied-files", "UTF8_STRING",
                           "text/plain;charset=utf-8", "text/plain", "STRING"}) {
    XConvertSelection(d, from, XInternAtom(d, name, False), prop, w, time);
    XEvent e;
    if (!waitEvent(d, w, SelectionNotify, watch, cancelled, e, why, [](const XEvent&) { return true; }))
      return why;
    if (e.xselection.property == None) continue; // not in that form: try the next
    // The owner's setting of the property was notified before: drop that
    // notice, so that only the parts sent after the read below count.
    XSync(d, False);
    while (XCheckTypedWindowEvent(d, w, PropertyNotify, &e)) {
    }
    Atom type = None;
    int format = 0;
    if (!peekProperty(d, w, prop, type, format)) return selectionText::none;
    if (type != incr) return format == 8 ? appendProperty(d, w, prop, text, maxBytes) : selectionText::none;
    // Parts follow, each announced by a new value of the property, until an
    // empty one; a text past the limit, or past the room the memory has, is
    // refused before its buffer grows, not cut. The announcement gives a
    // least size: room for it is made at once.
    if (const selectionText room = makeRoom(text, incrBound(d, w, prop), maxBytes); room != selectionText::whole)
      return room;
    for (;;) {
      if (!waitEvent(d, w, PropertyNotify, watch, cancelled, e, why, [prop](const XEvent& ev) {
            return ev.xproperty.atom == prop && ev.xproperty.state == PropertyNewValue;
          }))
        return why;
      const size_t before = text.size();
      if (const selectionText got = appendProperty(d, w, prop, text, maxBytes); got != selectionText::whole)
        return got;
      if (text.size() == before) return selectionText::whole;
    }
  }
  return selectionText::none;
}
} // namespace
