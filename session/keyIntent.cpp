#include "session/keyIntent.h"

namespace {

enum class shiftRule { any, without, with };

// Every key of the program but the digits, the one table it reads them from.
struct binding {
  int key;
  bool control;
  shiftRule shift;
  keyAction action;
  const char* name;
};
constexpr binding kBindings[] = {
    {keyCode::enter, false, shiftRule::any, keyAction::enter, "Return"},
    {keyCode::keypadEnter, false, shiftRule::any, keyAction::enter, "keypad Enter"},
    {keyCode::backSpace, false, shiftRule::any, keyAction::backspace, "Backspace"},
    {' ', false, shiftRule::any, keyAction::nothing, "Space"},
    {keyCode::up, false, shiftRule::any, keyAction::up, "Up"},
    {keyCode::keypad + '/', false, shiftRule::any, keyAction::up, "keypad /"},
    {keyCode::down, false, shiftRule::any, keyAction::down, "Down"},
    {keyCode::keypad + '*', false, shiftRule::any, keyAction::down, "keypad *"},
    {'m', false, shiftRule::any, keyAction::middle, "M"},
    {keyCode::keypad + '+', false, shiftRule::any, keyAction::middle, "keypad +"},
    {'z', true, shiftRule::without, keyAction::undo, "Ctrl+Z"},
    {'z', true, shiftRule::with, keyAction::redo, "Ctrl+Shift+Z"},
    {'y', true, shiftRule::any, keyAction::redo, "Ctrl+Y"},
    {'c', true, shiftRule::any, keyAction::copy, "Ctrl+C"},
    {'v', true, shiftRule::any, keyAction::paste, "Ctrl+V"},
    {'+', true, shiftRule::any, keyAction::scaleUp, "Ctrl+plus"},
    {'=', true, shiftRule::any, keyAction::scaleUp, "Ctrl+="}, // the key of plus on many layouts
    {keyCode::keypad + '+', true, shiftRule::any, keyAction::scaleUp, "Ctrl+keypad +"},
    {'-', true, shiftRule::any, keyAction::scaleDown, "Ctrl+minus"},
    {keyCode::keypad + '-', true, shiftRule::any, keyAction::scaleDown, "Ctrl+keypad -"},
    {'0', true, shiftRule::any, keyAction::scaleReset, "Ctrl+0"},
    {keyCode::keypad + '0', true, shiftRule::any, keyAction::scaleReset, "Ctrl+keypad 0"},
};

bool keypadDigit(int key) { return key >= keyCode::keypad + '0' && key <= keyCode::keypad + '9'; }

} // namespace

keyIntent keyReader::pressed(const keyPress& press) {
  repeated_ = press.key == held_;
  held_ = press.key;
  if (press.key == keyCode::controlLeft || press.key == keyCode::controlRight) {
    controlChord_ = false;
    return {};
  }
  if (press.state & (keyState::alt | keyState::meta)) return {};
  const bool control = press.state & keyState::control;
  if (control) controlChord_ = true;
  // A keypad key is known by the key itself: with NumLock off its code names
  // End, Down, Prior... like the keys of the cursor block, which keep their meaning.
  const int key = keypadDigit(press.originalKey) ? press.originalKey : press.key;
  if (!control) {
    if (keypadDigit(key)) return {keyAction::digit, key - keyCode::keypad - '0'};
    // The text rather than the key: a layout that types digits with Shift works too.
    if (press.text.size() == 1 && press.text[0] >= '0' && press.text[0] <= '9')
      return {keyAction::digit, press.text[0] - '0'};
  }
  const bool shift = press.state & keyState::shift;
  for (const binding& b : kBindings) {
    if (b.key != key || b.control != control) continue;
    if ((b.shift == shiftRule::with && !shift) || (b.shift == shiftRule::without && shift)) continue;
    return {b.action, -1};
  }
  return {}; // Ctrl+A and the rest go on to the widgets
}

void keyReader::released(int key) {
  if (key == held_) held_ = 0;
}

bool keyReader::releaseUsedUp(int key) {
  if (key != keyCode::controlLeft || !controlChord_) return false;
  controlChord_ = false;
  return true;
}

std::string keyNames(keyAction action, const char* between) {
  std::string names;
  for (const binding& b : kBindings)
    if (b.action == action) names += (names.empty() ? "" : between) + std::string(b.name);
  return names;
}
