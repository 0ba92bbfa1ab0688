#include "gui/win.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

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
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
    failed();
    return;
  }
  Fl::add_timeout(0.05, watchOpener, new openerRun{pid, failed, 0.05});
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
