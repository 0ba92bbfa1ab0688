#pragma once
// Native-window services, over X11 and FLTK.
#include <cstddef>
#include <string>

// Asks the window manager to keep the shown window above the others (EWMH
// _NET_WM_STATE_ABOVE). Without a window manager nothing enforces it.
void AppAllwaysOnTop(void* window);

// Repaints the whole window with all its children now, so that a long
// computation that follows shows the state it starts from.
void redrawWin(void* window);

// Hands an address to the desktop's opener: xdg-open, found in PATH and
// started without a shell, the address one argument. Returns at once; the
// opener is watched from the event loop, and `failed` runs there when it could
// not be started or ends with a failure status (xdg-open exits 3 when it
// finds no browser).
void OpenWebsite(const char* address, void (*failed)());

// True when this program holds the clipboard itself (FLTK's own paste serves it then).
bool AppOwnsClipboard();

// The most text the clipboard can hand to another program: FLTK 1.3 sends a
// copy in one X request, and a longer one ends the program with an X error.
size_t AppClipboardCapacity();

// The text of a selection: "CLIPBOARD" for a paste, "XdndSelection" for a drop
// (with the drop's time), as a list of files (text/uri-list, or as GNOME's
// file managers copy them) or as text (UTF-8 or Latin-1). Read over a
// connection of its own, so that a long text, sent in parts (INCR), comes
// whole or not at all: FLTK 1.3.8 drops parts, and crashes on parts from an
// owner that gives no size. FLTK's event loop runs while it waits, so the
// windows repaint; the whole transfer ends when `watch` says the time is up, or as soon as
// `cancelled` is set (by a key handled meanwhile). A text over `maxBytes`, or
// one the memory cannot hold, is refused without being kept; `text` is empty
// unless the transfer ended whole.
// REQUIRES for CLIPBOARD: !AppOwnsClipboard(), or it waits for itself until the time is up.
// How long a transfer may still take: told each time the other program
// answers or sends a part, so that the caller's clock can tell a silent
// program from a slow one.
class transferTime {
public:
  virtual ~transferTime() = default;
  virtual long long leftMs() const = 0; // 0: the time is up
  virtual void heard() = 0;
};
enum class selectionText { whole, none, tooLong, noMemory, timeUp, cancelled };
selectionText AppSelectionText(const char* selection, unsigned long time, size_t maxBytes, std::string& text,
                               transferTime& watch, const bool& cancelled);

// Catches the X errors of the program's display while it lives, where Xlib's
// default handler would end the program (a GL driver that fails to load makes
// glXMakeCurrent fail with BadMatch): the handler before it is put back at its
// end. One at a time.
class AppXErrorTrap {
public:
  AppXErrorTrap();
  ~AppXErrorTrap();
  AppXErrorTrap(const AppXErrorTrap&) = delete;
  AppXErrorTrap& operator=(const AppXErrorTrap&) = delete;
  // True once an error has come back for a request made so far (waits for
  // the server's answer to all of them).
  bool caught();
};

// The window's X11 id, for another process to find it.
unsigned long AppWindowId(void* window);

// Asks the window manager to bring the window of that id (of another process)
// to the front and give it the focus (EWMH _NET_ACTIVE_WINDOW); raises it
// where no window manager runs. A window that is gone is ignored.
void AppActivateWindow(unsigned long id);
