// A clipboard owner that sends slowly, for the window tests: takes the
// clipboard and serves TEXT as UTF8_STRING in PARTS parts (INCR), each GAP_MS
// after the taker asked for it; after STOP parts (when given) it sends no
// more. Every other form is refused at once. Prints "owner" once it holds the
// clipboard, "asked" when a taker asks for the text, and "gone" once its window is gone (it took the text or gave
// up), and runs until another client takes the clipboard (or for 60 s).
// Usage: slowClipboard TEXT PARTS GAP_MS [STOP]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {
Display* d;
Atom atom(const char* name) { return XInternAtom(d, name, False); }

// Waits up to `ms` for an event; false when none came.
bool nextEvent(XEvent* e, int ms) {
  while (!XPending(d)) {
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
  }
  XNextEvent(d, e);
  return true;
}
} // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: slowClipboard TEXT PARTS GAP_MS [STOP]\n");
    return 2;
  }
  d = XOpenDisplay(nullptr);
  if (!d) return 2;
  // A taker that gave up has destroyed its window: the parts still due go nowhere.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const std::string text = argv[1];
  const size_t parts = std::max(1, std::atoi(argv[2]));
  const int gapMs = std::atoi(argv[3]);
  const size_t stop = argc == 5 ? static_cast<size_t>(std::atoi(argv[4])) : parts + 1;
  const size_t partBytes = (text.size() + parts - 1) / parts;
  const Window me = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = atom("CLIPBOARD"), utf8 = atom("UTF8_STRING");
  XSetSelectionOwner(d, clipboard, me, CurrentTime);
  if (XGetSelectionOwner(d, clipboard) != me) return 1;
  std::printf("owner\n");
  std::fflush(stdout);

  Window to = None; // who takes the parts, and in which property
  Atom in = None;
  size_t sent = 0, partsSent = 0;
  bool asked = false; // the taker deleted the last part: the next is due after the gap
  const time_t end = time(nullptr) + 60;
  while (time(nullptr) < end) {
    XEvent e;
    if (!nextEvent(&e, asked ? gapMs : 100)) {
      if (!asked) continue;
      asked = false;
      if (partsSent >= stop) continue; // stopped: the taker waits in vain
      const size_t n = std::min(partBytes, text.size() - sent); // 0 at the end
      XChangeProperty(d, to, in, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data() + sent),
                      static_cast<int>(n));
      XFlush(d);
      sent += n;
      if (n > 0) ++partsSent;
      continue;
    }
    if (e.type == SelectionClear) return 0;
    if (e.type == DestroyNotify && e.xdestroywindow.window == to) {
      std::printf("gone\n"); // the taker is done, whole or not
      std::fflush(stdout);
      to = None;
      asked = false;
      continue;
    }
    if (e.type == SelectionRequest) {
      const XSelectionRequestEvent* r = &e.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r->requestor;
      reply.xselection.selection = r->selection;
      reply.xselection.target = r->target;
      reply.xselection.time = r->time;
      reply.xselection.property = None;
      if (r->target == utf8) {
        std::printf("asked\n");
        std::fflush(stdout);
        const long size = static_cast<long>(text.size());
        XSelectInput(d, r->requestor, PropertyChangeMask | StructureNotifyMask);
        XChangeProperty(d, r->requestor, r->property, atom("INCR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        to = r->requestor;
        in = r->property;
        sent = partsSent = 0;
        reply.xselection.property = r->property;
      }
      XSendEvent(d, r->requestor, False, NoEventMask, &reply);
      XFlush(d);
    } else if (e.type == PropertyNotify && e.xproperty.window == to && e.xproperty.atom == in &&
               e.xproperty.state == PropertyDelete) {
      asked = true;
    }
  }
  return 0;
}
