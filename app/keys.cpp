#include "app/keys.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Help_View.H>

#include <string>

#include "app/betEngine.h"
#include "app/panel.h"
#include "app/undo.h"
#include "app/zuno.h"
#include "gui/fl.h"
#include "gui/win.h"
#include "state/historyText.h"
#include "state/typedRolls.h"

namespace {

typedRolls typing;
constexpr double kPause = 0.8; // a lone 1, 2 or 3 is entered after this long
// Set while left Control serves as the modifier of a shortcut, so that its
// release does not also start the chart's projection tool.
bool controlChord = false;

void pauseEnds(void*);

// The waiting digit's grid button is drawn pressed, and the pause timed anew.
void showWaiting() {
  for (int d = 1; d <= 3; ++d) {
    const int pressed = typing.waiting() == d;
    if (bt[d]->value() != pressed) bt[d]->value(pressed);
  }
  Fl::remove_timeout(pauseEnds);
  if (typing.waiting() >= 0) Fl::add_timeout(kPause, pauseEnds);
}

// Exactly a click on that result's button.
void enterTyped(int roll) { cmdnew(bt[roll], nullptr); }

// A waiting digit is entered before anything else acts, in the order typed.
void enterWaiting() {
  const int roll = typing.complete();
  showWaiting();
  if (roll >= 0) enterTyped(roll);
}

void pauseEnds(void*) { enterWaiting(); }

void typeDigit(int d) {
  int rolls[2];
  const int n = typing.digit(d, rolls);
  showWaiting();
  for (int i = 0; i < n; ++i) enterTyped(rolls[i]);
}

// The digit of the main row or the keypad, or -1. The text is read rather than
// the key, so a layout that types digits with Shift works too.
int typedDigit() {
  const int key = Fl::event_key();
  if (key >= FL_KP + '0' && key <= FL_KP + '9') return key - FL_KP - '0';
  const char* text = Fl::event_text();
  if (Fl::event_length() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';
  return -1;
}

// Selected text in the panel or the column is copied by its view, as before;
// otherwise the whole history.
void copy() {
  for (Fl_Help_View* view : {tabler, disp}) {
    if (flHasSelection(view)) {
      static_cast<Fl_Widget*>(view)->handle(FL_SHORTCUT);
      return;
    }
  }
  enterWaiting();
  const std::string text = historyText(mvalues);
  Fl::copy(text.data(), static_cast<int>(text.size()), 1);
}

void notPasted(const std::string& why);

void paste() {
  if (AppOwnsClipboard()) {
    Fl::paste(*win, 1); // served from memory, as FL_PASTE
    return;
  }
  std::string text;
  if (AppClipboardText(text, 3.0)) pasteText(text.data(), text.size());
  else notPasted("the clipboard holds no text");
}

bool controlKey(int key, int state) {
  switch (key) {
  case 'z':
    enterWaiting();
    if (state & FL_SHIFT) redoLast();
    else undoLast();
    return true;
  case 'y':
    enterWaiting();
    redoLast();
    return true;
  case 'c':
    copy();
    return true;
  case 'v':
    enterWaiting();
    paste();
    return true;
  default:
    return false; // Ctrl+A and the rest go on to the widgets
  }
}

// True when the key was used up here.
bool takeKey() {
  const int key = Fl::event_key();
  const int state = Fl::event_state();
  if (key == FL_Control_L || key == FL_Control_R) {
    controlChord = false;
    return false;
  }
  if (state & (FL_ALT | FL_META)) return false;
  if (state & FL_CTRL) {
    controlChord = true;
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
    if (typing.drop()) showWaiting();
    else delLast(nullptr, nullptr);
    return true;
  case ' ':
    return true; // never a second press of the last clicked button
  case FL_Up:
  case FL_Down: {
    Fl_Button* arrow = key == FL_Up ? btcima : btbaixo;
    if (!arrow->active() && typing.waiting() < 0) return false; // the column may scroll
    enterWaiting();
    if (arrow->active()) arrow->do_callback();
    return true;
  }
  default:
    return false;
  }
}

void notPasted(const std::string& why) {
  setPanelWarning(panelWarning::notPasted, "Not pasted: " + why);
}

} // namespace

int keysDispatch(int event, Fl_Window* window) {
  if (window && !Fl::modal() && window->top_window() == win) {
    if (event == FL_KEYBOARD && takeKey()) return 1;
    if (event == FL_KEYUP && Fl::event_key() == FL_Control_L && controlChord) {
      controlChord = false;
      return 1;
    }
    if (event == FL_PUSH) enterWaiting(); // a click comes after what was typed before it
  }
  return Fl::handle_(event, window);
}

int zunoWindow::handle(int event) {
  switch (event) {
  case FL_DND_ENTER:
  case FL_DND_DRAG:
    Fl::belowmouse(this); // the drop's text then comes here as FL_PASTE
    return 1;
  case FL_DND_LEAVE:
  case FL_DND_RELEASE:
    return 1;
  case FL_PASTE:
    pasteText(Fl::event_text(), static_cast<size_t>(Fl::event_length()));
    return 1;
  default:
    return Fl_Double_Window::handle(event);
  }
}

void pasteText(const char* text, size_t len) {
  pastedRolls got = readPastedRolls(text, len);
  if (!got.ok) {
    notPasted(got.problem);
    return;
  }
  changeHistory({0, std::move(got.rolls)});
}
