// The main window's keyboard and its copy: each key event becomes an intent
// (session/keyIntent.h), each intent one call of the session. Pastes and drops
// are read in drops.cpp.
#include <FL/Fl.H>
#include <FL/Fl_Help_View.H>

#include <string>

#include "app/mainWindow.h"
#include "gui/fl.h"
#include "gui/win.h"
#include "session/keyIntent.h"
#include "state/filesystem.h"

// The key table speaks X keysyms, as FLTK's codes are on X11.
static_assert(keyCode::backSpace == FL_BackSpace && keyCode::enter == FL_Enter && keyCode::escape == FL_Escape &&
              keyCode::up == FL_Up && keyCode::down == FL_Down && keyCode::keypad == FL_KP &&
              keyCode::keypadEnter == FL_KP_Enter && keyCode::controlLeft == FL_Control_L &&
              keyCode::controlRight == FL_Control_R);
static_assert(keyState::shift == FL_SHIFT && keyState::control == FL_CTRL && keyState::alt == FL_ALT &&
              keyState::meta == FL_META);

void zunoWindow::pauseEnds(void* window) {
  auto* w = static_cast<zunoWindow*>(window);
  w->act([w] { return w->session_.pauseEnded(); });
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
  std::string text;
  act([&] { return session_.copy(AppClipboardCapacity(), text); });
  if (!text.empty()) Fl::copy(text.data(), static_cast<int>(text.size()), 1);
}

// True when the key was used up here.
bool zunoWindow::takeKey() {
  const keyIntent intent = keys_.pressed({Fl::event_key(), Fl::event_original_key(),
                                          std::string(Fl::event_text(), static_cast<size_t>(Fl::event_length())),
                                          static_cast<unsigned>(Fl::event_state())});
  if (!session_.takesKey(intent.action)) return false;
  switch (intent.action) {
  case keyAction::none: return false;
  case keyAction::nothing: return true;
  case keyAction::digit: act([&] { return session_.typeDigit(intent.digit); }); return true;
  case keyAction::enter: act([&] { return session_.typedReturn(); }); return true;
  case keyAction::backspace: act([&] { return session_.typedBackspace(); }); return true;
  case keyAction::up: act([&] { return session_.up(); }); return true;
  case keyAction::down: act([&] { return session_.down(); }); return true;
  case keyAction::middle:
    // A held key's repeats that came in during a search ask for one search:
    // the last of them, and none once the key is up.
    if (keys_.repeated() && (flSameKeyWaiting() || !flKeyDown())) return true;
    act([&] { return session_.seek(); });
    return true;
  case keyAction::undo: act([&] { return session_.undo(); }); return true;
  case keyAction::redo: act([&] { return session_.redo(); }); return true;
  case keyAction::copy: copy(); return true;
  case keyAction::paste:
    act([&] { return session_.pressComing(); }); // entered before the clipboard is read
    paste();
    return true;
  case keyAction::scaleUp:
  case keyAction::scaleDown:
  case keyAction::scaleReset:
    act([&] { return session_.pressComing(); });
    rescale(intent.action == keyAction::scaleUp ? +1 : intent.action == keyAction::scaleDown ? -1 : 0);
    return true;
  }
  return false;
}

// Installed with Fl::event_dispatch, so that it sees each event before any
// widget does: the keys act whatever widget has the focus, except while a
// modal window (Help, Tip's address) is open, which takes them as before.
int zunoWindow::keysDispatch(int event, Fl_Window* window) {
  auto* main = window ? dynamic_cast<zunoWindow*>(window->top_window()) : nullptr;
  int held = 0;
  if (main && main->transferDispatch(event, held)) return held; // drops.cpp
  if (main && event == FL_KEYUP) main->keys_.released(Fl::event_key());
  if (main && !Fl::modal()) {
    if (event == FL_KEYBOARD && main->takeKey()) return 1;
    if (event == FL_KEYUP && main->keys_.releaseUsedUp(Fl::event_key())) return 1;
    if (event == FL_PUSH) main->act([main] { return main->session_.pressComing(); }); // after what was typed before it
  }
  return Fl::handle_(event, window);
}
