// The main window's keyboard, clipboard and drops.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Help_View.H>

#include <string>

#include "app/mainWindow.h"
#include "gui/fl.h"
#include "gui/win.h"
#include "state/filesystem.h"
#include "state/historyText.h"

namespace {
constexpr double kPause = 0.8; // a lone 1, 2 or 3 is entered after this long

// The digit of the main row or the keypad, or -1. The text is read rather than
// the key, so a layout that types digits with Shift works too.
int typedDigit() {
  const int key = Fl::event_key();
  if (key >= FL_KP + '0' && key <= FL_KP + '9') return key - FL_KP - '0';
  const char* text = Fl::event_text();
  if (Fl::event_length() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';
  return -1;
}
} // namespace

// The waiting digit's grid button is drawn pressed, and the pause timed anew.
void zunoWindow::showWaiting() {
  for (int d = 1; d <= 3; ++d) {
    const int pressed = typing_.waiting() == d;
    if (bt[d]->value() != pressed) bt[d]->value(pressed);
  }
  Fl::remove_timeout(pauseEnds, this);
  if (typing_.waiting() >= 0) Fl::add_timeout(kPause, pauseEnds, this);
}

// A waiting digit is entered before anything else acts, in the order typed.
void zunoWindow::enterWaiting() {
  const int roll = typing_.complete();
  showWaiting();
  if (roll >= 0) enterRoll(roll);
}

void zunoWindow::pauseEnds(void* window) { static_cast<zunoWindow*>(window)->enterWaiting(); }

void zunoWindow::typeDigit(int d) {
  int rolls[2];
  const int n = typing_.digit(d, rolls);
  showWaiting();
  for (int i = 0; i < n; ++i) enterRoll(rolls[i]);
}

// Selected text in the panel or the column is copied by its view, as before;
// otherwise the whole history.
void zunoWindow::copy() {
  for (Fl_Help_View* view : {tabler, disp}) {
    if (flHasSelection(view)) {
      static_cast<Fl_Widget*>(view)->handle(FL_SHORTCUT);
      return;
    }
  }
  enterWaiting();
  const std::string text = historyText(session_.history());
  if (text.size() > AppClipboardCapacity()) {
    act([&] { return session_.notCopied(text.size(), AppClipboardCapacity()); });
    return;
  }
  Fl::copy(text.data(), static_cast<int>(text.size()), 1);
}

bool zunoWindow::controlKey(int key, int state) {
  switch (key) {
  case 'z':
    enterWaiting();
    act([&] { return state & FL_SHIFT ? session_.redo() : session_.undo(); });
    return true;
  case 'y':
    enterWaiting();
    act([&] { return session_.redo(); });
    return true;
  case 'c':
    copy();
    return true;
  case 'v':
    enterWaiting();
    paste();
    return true;
  case '=': // the key of plus, on many layouts
  case '+':
  case FL_KP + '+':
  case '-':
  case FL_KP + '-':
  case '0':
  case FL_KP + '0':
    enterWaiting();
    rescale(key == '-' || key == FL_KP + '-' ? -1 : key == '0' || key == FL_KP + '0' ? 0 : +1);
    return true;
  default:
    return false; // Ctrl+A and the rest go on to the widgets
  }
}

// True when the key was used up here.
bool zunoWindow::takeKey() {
  const int key = Fl::event_key();
  const int state = Fl::event_state();
  if (key == FL_Control_L || key == FL_Control_R) {
    controlChord_ = false;
    return false;
  }
  if (state & (FL_ALT | FL_META)) return false;
  if (state & FL_CTRL) {
    controlChord_ = true;
    return controlKey(key, state);
  }
  const int d = typedDigit();
  if (d >= 0) {
    typeDigit(d);
    return true;
  }
  switch (key) {
  case FL_Enter:
  case FL_KP_Enter:
    enterWaiting();
    return true;
  case FL_BackSpace:
    if (typing_.drop()) showWaiting();
    else act([&] { return session_.delLast(); });
    return true;
  case ' ':
    return true; // never a second press of the last clicked button
  case FL_Up:
  case FL_Down:
  case FL_KP + '/':
  case FL_KP + '*':
  case FL_KP + '+':
  case 'm': {
    // Every button of the split has a key beside the keypad's digits.
    Fl_Button* button = key == FL_Up || key == FL_KP + '/'     ? btcima
                        : key == FL_Down || key == FL_KP + '*' ? btbaixo
                                                               : btseg;
    if (!button->active() && typing_.waiting() < 0) return false; // the column may scroll
    enterWaiting();
    if (button->active()) button->do_callback();
    return true;
  }
  default:
    return false;
  }
}

// Installed with Fl::event_dispatch, so that it sees each event before any
// widget does: the keys act whatever widget has the focus, except while a
// modal window (Help, Tip's address) is open, which takes them as before.
int zunoWindow::keysDispatch(int event, Fl_Window* window) {
  auto* main = window ? dynamic_cast<zunoWindow*>(window->top_window()) : nullptr;
  int held = 0;
  if (main && main->transferDispatch(event, held)) return held; // drops.cpp
  if (main && !Fl::modal()) {
    if (event == FL_KEYBOARD && main->takeKey()) return 1;
    if (event == FL_KEYUP && Fl::event_key() == FL_Control_L && main->controlChord_) {
      main->controlChord_ = false;
      return 1;
    }
    if (event == FL_PUSH) main->enterWaiting(); // a click comes after what was typed before it
  }
  return Fl::handle_(event, window);
}
