// A drag-and-drop source for the window tests: drops a text of a given type
// (text/uri-list, text/plain...) on a window at a point, through the XDND
// protocol, and exits 0 once the target has taken and finished the drop. A
// text longer than one part is sent in parts (INCR), as desktops send them.
// Usage: dndSource WINDOW X Y TYPE TEXT   (X, Y in the window's coordinates;
// a TEXT of @FILE drops the content of FILE)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

namespace {
Display* d;
Window source, target;

Atom atom(const char* name) { return XInternAtom(d, name, False); }

void sendXdnd(const char* message, long l1, long l2, long l3, long l4) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = atom(message);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(source);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &e);
  XFlush(d);
}

// The next event, or 0 once the deadline (seconds since the epoch) has passed.
int nextEvent(XEvent* e, time_t deadline) {
  while (!XPending(d)) {
    if (time(nullptr) >= deadline) return 0;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 100);
  }
  XNextEvent(d, e);
  return 1;
}
} // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: dndSource WINDOW X Y TYPE TEXT\n");
    return 2;
  }
  d = XOpenDisplay(nullptr);
  if (!d) return 2;
  target = std::strtoul(argv[1], nullptr, 0);
  const Atom type = atom(argv[4]);
  std::string text = argv[5];
  if (text[0] == '@') {
    std::ifstream in(text.substr(1), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  constexpr size_t kPart = 64 * 1024;
  size_t sent = 0;           // of a text sent in parts
  Window partsTo = None;     // who takes them, and in which property
  Atom partsIn = None;
  source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, atom("XdndSelection"), source, CurrentTime);
  int rx, ry;
  Window child;
  XTranslateCoordinates(d, target, DefaultRootWindow(d), atoi(argv[2]), atoi(argv[3]), &rx, &ry, &child);

  const time_t deadline = time(nullptr) + 10;
  sendXdnd("XdndEnter", 5L << 24, static_cast<long>(type), None, None);
  sendXdnd("XdndPosition", 0, (static_cast<long>(rx) << 16) | ry, CurrentTime, static_cast<long>(atom("XdndActionCopy")));
  int dropped = 0;
  XEvent e;
  while (nextEvent(&e, deadline)) {
    if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus") && !dropped) {
      if (!(e.xclient.data.l[1] & 1)) {
        std::fprintf(stderr, "dndSource: the target refuses the drop\n");
        return 1;
      }
      sendXdnd("XdndDrop", 0, CurrentTime, 0, 0);
      dropped = 1;
    } else if (e.type == SelectionRequest) {
      const XSelectionRequestEvent* r = &e.xselectionrequest;
      XEvent reply;
      std::memset(&reply, 0, sizeof reply);
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r->requestor;
      reply.xselection.selection = r->selection;
      reply.xselection.target = r->target;
      reply.xselection.time = r->time;
      reply.xselection.property = None;
      if (r->target == type && text.size() <= kPart) {
        XChangeProperty(d, r->requestor, r->property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        reply.xselection.property = r->property;
      } else if (r->target == type) {
        // In parts: the size first; each part once the taker deleted the last.
        const long size = static_cast<long>(text.size());
        XSelectInput(d, r->requestor, PropertyChangeMask);
        XChangeProperty(d, r->requestor, r->property, atom("INCR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        partsTo = r->requestor;
        partsIn = r->property;
        sent = 0;
        reply.xselection.property = r->property;
      }
      XSendEvent(d, r->requestor, False, NoEventMask, &reply);
      XFlush(d);
    } else if (e.type == PropertyNotify && e.xproperty.window == partsTo && e.xproperty.atom == partsIn &&
               e.xproperty.state == PropertyDelete) {
      const size_t n = std::min(kPart, text.size() - sent); // 0 at the end: an empty part ends the text
      XChangeProperty(d, partsTo, partsIn, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data() + sent), static_cast<int>(n));
      XFlush(d);
      sent += n;
      if (n == 0) partsTo = None;
    } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
      return 0;
    }
  }
  std::fprintf(stderr, "dndSource: no %s in time\n", dropped ? "XdndFinished" : "XdndStatus");
  return 1;
}
