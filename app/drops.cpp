// The main window's pastes and drops: what another program sends, read by the
// program's own reader while the window goes on repainting.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/x.H>

#include <string>
#include <utility>

#include "app/mainWindow.h"
#include "gui/win.h"
#include "state/filesystem.h"
#include "state/transfer.h"

namespace {
// One transfer at a time: while it runs, the player's clicks and keys are
// kept by the session for its end (Escape cancels it).
bool transferring = false;
bool cancelRequested = false;
Fl_Widget* pushedDuring = nullptr; // the button a press during the transfer went to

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
    else if (event == FL_KEYBOARD) holdKey();
    else if (event == FL_KEYUP) keys_.releaseUsedUp(Fl::event_key());
    else if (event == FL_PUSH) pushedDuring = buttonAtPointer();
    else if (event == FL_RELEASE && pushedDuring && buttonAtPointer() == pushedDuring) holdClick(pushedDuring);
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

Fl_Widget* zunoWindow::buttonAtPointer() const {
  for (int i = 0; i < children(); ++i) {
    Fl_Widget* w = child(i);
    if (dynamic_cast<Fl_Button*>(w) && w->visible() && w->active() && Fl::event_inside(w)) return w;
  }
  return nullptr;
}

// A click during a transfer, on a button that acts when released.
void zunoWindow::holdClick(Fl_Widget* button) {
  for (int n = 0; n <= 36; ++n)
    if (button == bt[n]) return act([&] { return session_.holdDuringTransfer(heldStep::roll, n); });
  const std::pair<Fl_Widget*, heldStep> steps[] = {{delBt, heldStep::del}, {clearBt, heldStep::clear},
                                                   {btcima, heldStep::up},  {btbaixo, heldStep::down},
                                                   {btseg, heldStep::middle}};
  for (const auto& [widget, step] : steps)
    if (button == widget) return act([&, step = step] { return session_.holdDuringTransfer(step); });
  act([&] { return session_.refusedDuringTransfer(); }); // Tip, Help
}

// A key during a transfer, read as any key is.
void zunoWindow::holdKey() {
  const keyIntent intent = keys_.pressed({Fl::event_key(), Fl::event_original_key(),
                                          std::string(Fl::event_text(), static_cast<size_t>(Fl::event_length())),
                                          static_cast<unsigned>(Fl::event_state())});
  heldStep step;
  switch (intent.action) {
  case keyAction::none:
  case keyAction::nothing: return;
  case keyAction::digit: return act([&] { return session_.holdDuringTransfer(heldStep::digit, intent.digit); });
  case keyAction::enter: step = heldStep::enter; break;
  case keyAction::backspace: step = heldStep::backspace; break;
  case keyAction::up: step = heldStep::up; break;
  case keyAction::down: step = heldStep::down; break;
  case keyAction::middle: step = heldStep::middle; break;
  case keyAction::undo: step = heldStep::undo; break;
  case keyAction::redo: step = heldStep::redo; break;
  default: return act([&] { return session_.refusedDuringTransfer(); }); // copy, paste, the scale
  }
  act([&] { return session_.holdDuringTransfer(step); });
}

void zunoWindow::transferNotice(void* window) {
  auto* w = static_cast<zunoWindow*>(window);
  w->act([w] { return w->session_.transferWaits(); });
  if (w->session_.transferring() && w->session_.transferNoticeLeft() > 0)
    Fl::add_timeout(w->session_.transferNoticeLeft(), transferNotice, w); // fired early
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
  const bool drop = time != CurrentTime;
  transferring = true;
  cancelRequested = false;
  pushedDuring = nullptr;
  session_.transferStarts(drop);
  Fl::add_timeout(session_.transferNoticeLeft(), transferNotice, this);
  const selectionText read = AppSelectionText(selection, time, kMaxInputBytes, text, limit, cancelRequested);
  const transferEnd got = ending(read, watch, clock.freshMs());
  Fl::remove_timeout(transferNotice, this);
  transferring = false;
  if (got == transferEnd::whole) act([&] { return session_.paste(text.data(), text.size()); });
  else act([&] { return session_.notPasted(got, drop); });
  act([&] { return session_.transferEnded(); });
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
