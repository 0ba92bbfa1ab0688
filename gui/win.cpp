#include "gui/win.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>
#include <FL/x.H>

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

bool OpenWebsite(const char* address) {
  char msg[256];
  return fl_open_uri(address, msg, sizeof msg) != 0;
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
