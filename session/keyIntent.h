#pragma once
// What a key means to the program, read from the key event alone: the window
// hands each key over as it came (its code, its text, the modifiers held) and
// acts on the answer. No toolkit here: the codes are X keysyms, which FLTK
// reports unchanged (app/keys.cpp checks that at compile time).
#include <string>

namespace keyCode {
constexpr int backSpace = 0xff08, enter = 0xff0d, escape = 0xff1b;
constexpr int up = 0xff52, down = 0xff54;
constexpr int keypad = 0xff80; // keypad + '0' is the keypad's 0, keypad + '/' its slash
constexpr int keypadEnter = keypad + '\r';
constexpr int controlLeft = 0xffe3, controlRight = 0xffe4;
} // namespace keyCode

namespace keyState {
constexpr unsigned shift = 0x10000, control = 0x40000, alt = 0x80000, meta = 0x400000;
} // namespace keyState

// One key press as the toolkit reports it.
struct keyPress {
  int key = 0;         // the key's code as the toolkit names it (with NumLock off the keypad's 1 is End)
  int originalKey = 0; // the key itself: keypad + '1' for that same key whatever NumLock says
  std::string text;    // what it typed, UTF-8
  unsigned state = 0;  // the modifiers held (keyState bits)
};

// What the player asked for.
enum class keyAction {
  none,     // not the program's: it goes on to the widget that has the focus
  nothing,  // used up, does nothing (Space never presses a button again)
  digit,    // 0..9, on the main row or the keypad, NumLock on or off
  enter,    // Return, keypad Enter: a waiting digit alone
  backspace,
  up, down, middle, // the up and down arrows, the middle button
  undo, redo, copy, paste,
  scaleUp, scaleDown, scaleReset,
};

struct keyIntent {
  keyAction action = keyAction::none;
  int digit = -1; // 0..9 for keyAction::digit
};

// Reads keys one by one. Keeps two things between them: whether left Control
// served as the modifier of a shortcut, so that its release then does not also
// start the chart's projection tool; and which key is held down, so that the
// keyboard's repeat of it is known for what it is.
class keyReader {
public:
  keyIntent pressed(const keyPress& press);
  // Every release, wherever it went.
  void released(int key);
  // True when this release is the end of such a shortcut, used up here.
  bool releaseUsedUp(int key);
  // Whether the last press read was of the key already held down: the
  // keyboard's repeat (toolkits send no release between repeats).
  bool repeated() const { return repeated_; }

private:
  bool controlChord_ = false;
  int held_ = 0; // the key of the last press, until its release
  bool repeated_ = false;
};

// The keys of an action as the player reads them, e.g. "Up, keypad /" (or
// "Ctrl+Shift+Z or Ctrl+Y" with " or " between them): the tooltips name them
// from the same table the keys are read with.
std::string keyNames(keyAction action, const char* between = ", ");
