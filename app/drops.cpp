// The main window's pastes and drops: what another program sends, read by the
// program's own reader while the window goes on repainting.
#include <FL/Fl.H>
#include <FL/x.H>

#include <string>

#include "app/mainWindow.h"
#include "gui/win.h"
#include "state/filesystem.h"
#include "state/transfer.h"

namespace {
// One transfer at a time: while it runs, the player's clicks and keys wait
// for nothing (they are dropped), except Escape, which cancels it.
bool transferring = false;
bool cancelRequested = false;

// The gui's reader on the session's clock, each reading a fresh one. It is
// made to look again every kLookMs, so that a stop of the program is measured.
struct watchedTime : transferTime {
  watchedTime(transferWatch& w, msClock& c) : watch(w), clock(c) {}
  long long leftMs() const override {
    const long long left = watch.leftMs(clock.freshMs());
    return left < kLookMs ? left : kLookMs;
  }
  void heard() override { watch.heard(clock.freshMs()); }
  transferWatch& watch;
  msClock& clock;
};

transferEnd ending(selectionText got, const transferWatch& watch, long long nowMs) {
  switch (got) {
  case selectionText::whole: return transferEnd::whole;
  case selectionText::none: return transferEnd::noText;
  case selectionText::tooLong: return transferEnd::tooLong;
  case selectionText::noMemory: return transferEnd::noMemory;
  case selectionText::timeUp: return watch.overdue(nowMs);
  case selectionText::cancelled: return transferEnd::cancelled;
  }
  return transferEnd::noText;
}

bool isDrop(int event) { return event == FL_DND_ENTER || event == FL_DND_DRAG || event == FL_DND_RELEASE; }

bool isInput(int event) {
  switch (event) {
  case FL_PUSH:
  case FL_RELEASE:
  case FL_DRAG:
  case FL_MOUSEWHEEL:
  case FL_KEYBOARD:
  case FL_KEYUP:
  case FL_SHORTCUT:
    return true;
  default:
    return false;
  }
}
} // namespace

bool zunoWindow::transferDispatch(int event, int& result) {
  if (transferring) {
    if (event == FL_KEYBOARD && Fl::event_key() == FL_Escape) cancelRequested = true;
    // Another drop meanwhile is refused; the close box still works.
    result = isDrop(event) ? 0 : 1;
    return isInput(event) || isDrop(event);
  }
  // A drop is the window's wherever it lands. A source that grabs the pointer
  // for the drag (GTK's, Qt's) lets the pointer enter the window just before
  // the drop, and FLTK would offer the drop to the widget under it, which
  // refuses it.
  if (isDrop(event)) Fl::belowmouse(this);
  return false;
}

void zunoWindow::paste() {
  if (AppOwnsClipboard()) {
    Fl::paste(*this, 1); // served from memory, as FL_PASTE
    return;
  }
  pasteSelection("CLIPBOARD", CurrentTime);
}

// What a paste or a drop offers, read whole by the program's own reader, then
// pasted; or why nothing was.
void zunoWindow::pasteSelection(const char* selection, unsigned long time) {
  std::string text;
  msClock& clock = session_.clock();
  transferWatch watch(clock.freshMs());
  watchedTime limit(watch, clock);
  transferring = true;
  cancelRequested = false;
  const selectionText read = AppSelectionText(selection, time, kMaxInputBytes, text, limit, cancelRequested);
  const transferEnd got = ending(read, watch, clock.freshMs());
  transferring = false;
  if (got == transferEnd::whole) act([&] { return session_.paste(text.data(), text.size()); });
  else act([&] { return session_.notPasted(got, time != CurrentTime); });
}

int zunoWindow::handle(int event) {
  switch (event) {
  case FL_DND_ENTER:
  case FL_DND_DRAG:
    Fl::belowmouse(this); // the drop stays the window's, whatever widget is under the pointer
    return 1;
  case FL_DND_LEAVE:
    return 1;
  case FL_DND_RELEASE:
    // Read here, while the source still serves it: FLTK's own transfer loses
    // parts of a long text. Returning 0 makes FLTK end the drop at once.
    act([&] { return session_.pressComing(); }); // a typed digit comes first, before the transfer waits
    pasteSelection("XdndSelection", fl_event_time);
    return 0;
  case FL_PASTE: // our own clipboard, served from memory
    act([&] { return session_.paste(Fl::event_text(), static_cast<size_t>(Fl::event_length())); });
    return 1;
  default:
    return Fl_Double_Window::handle(event);
  }
}
