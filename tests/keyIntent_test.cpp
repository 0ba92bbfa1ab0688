#include "session/keyIntent.h"

#include <gtest/gtest.h>

namespace {

constexpr int kp = keyCode::keypad;
constexpr unsigned ctrl = keyState::control, shift = keyState::shift, numLock = 0x100000;

// Key events as FLTK 1.3.8 reports them under X11 (read from a real window
// driven with xdotool): with NumLock off the keypad's keys come with the codes
// of the cursor block (KP_End as End) and the keypad digit as the original key.
TEST(KeyIntent, EachKeyMeansWhatThePlayerPressed) {
  struct Case {
    const char* name;
    keyPress press;
    keyAction action;
    int digit;
  } cases[] = {
      {"1 on the main row", {'1', '1', "1", 0}, keyAction::digit, 1},
      {"0 on the main row", {'0', '0', "0", 0}, keyAction::digit, 0},
      {"a layout that types 1 with Shift", {'&', '&', "1", shift}, keyAction::digit, 1},
      {"keypad 1, NumLock on", {kp + '1', kp + '1', "1", numLock}, keyAction::digit, 1},
      {"KP_Insert", {0xff63, kp + '0', "", 0}, keyAction::digit, 0},
      {"KP_End", {0xff57, kp + '1', "", 0}, keyAction::digit, 1},
      {"KP_Down", {0xff54, kp + '2', "", 0}, keyAction::digit, 2},
      {"KP_Next", {0xff56, kp + '3', "", 0}, keyAction::digit, 3},
      {"KP_Left", {0xff51, kp + '4', "", 0}, keyAction::digit, 4},
      {"KP_Begin", {0xff0b, kp + '5', "", 0}, keyAction::digit, 5},
      {"KP_Right", {0xff53, kp + '6', "", 0}, keyAction::digit, 6},
      {"KP_Home", {0xff50, kp + '7', "", 0}, keyAction::digit, 7},
      {"KP_Up", {0xff52, kp + '8', "", 0}, keyAction::digit, 8},
      {"KP_Prior", {0xff55, kp + '9', "", 0}, keyAction::digit, 9},
      {"Up, the arrow key", {0xff52, 0xff52, "", 0}, keyAction::up, -1},
      {"Down, the arrow key", {0xff54, 0xff54, "", 0}, keyAction::down, -1},
      {"End, of the cursor block", {0xff57, 0xff57, "", 0}, keyAction::none, -1},
      {"keypad /", {kp + '/', kp + '/', "/", 0}, keyAction::up, -1},
      {"keypad *", {kp + '*', kp + '*', "*", 0}, keyAction::down, -1},
      {"keypad +", {kp + '+', kp + '+', "+", 0}, keyAction::middle, -1},
      {"M", {'m', 'm', "m", 0}, keyAction::middle, -1},
      {"Return", {keyCode::enter, keyCode::enter, "\r", 0}, keyAction::enter, -1},
      {"keypad Enter", {keyCode::keypadEnter, keyCode::keypadEnter, "\r", 0}, keyAction::enter, -1},
      {"Backspace", {keyCode::backSpace, keyCode::backSpace, "\b", 0}, keyAction::backspace, -1},
      {"Space", {' ', ' ', " ", 0}, keyAction::nothing, -1},
      {"Escape is the window's", {keyCode::escape, keyCode::escape, "\x1b", 0}, keyAction::none, -1},
      {"a letter", {'a', 'a', "a", 0}, keyAction::none, -1},
      {"Ctrl+Z", {'z', 'z', "\x1a", ctrl}, keyAction::undo, -1},
      {"Ctrl+Shift+Z", {'z', 'z', "\x1a", ctrl | shift}, keyAction::redo, -1},
      {"Ctrl+Y", {'y', 'y', "\x19", ctrl}, keyAction::redo, -1},
      {"Ctrl+C", {'c', 'c', "\x03", ctrl}, keyAction::copy, -1},
      {"Ctrl+V", {'v', 'v', "\x16", ctrl}, keyAction::paste, -1},
      {"Ctrl+A is the help views'", {'a', 'a', "\x01", ctrl}, keyAction::none, -1},
      {"Ctrl+plus", {'+', '+', "+", ctrl | shift}, keyAction::scaleUp, -1},
      {"Ctrl+=", {'=', '=', "=", ctrl}, keyAction::scaleUp, -1},
      {"Ctrl+keypad +", {kp + '+', kp + '+', "+", ctrl}, keyAction::scaleUp, -1},
      {"Ctrl+minus", {'-', '-', "-", ctrl}, keyAction::scaleDown, -1},
      {"Ctrl+0", {'0', '0', "0", ctrl}, keyAction::scaleReset, -1},
      {"Ctrl+keypad 0, NumLock off", {0xff63, kp + '0', "", ctrl}, keyAction::scaleReset, -1},
      {"Ctrl+1 is no digit", {'1', '1', "1", ctrl}, keyAction::none, -1},
      {"Alt+1 is the desktop's", {'1', '1', "1", keyState::alt}, keyAction::none, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keyReader keys;
    const keyIntent got = keys.pressed(c.press);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.digit, c.digit);
  }
}

// Releasing left Control starts the chart's projection tool, unless it served
// a shortcut.
TEST(KeyIntent, ControlReleasedAfterAShortcutIsUsedUp) {
  keyReader keys;
  const keyPress control{keyCode::controlLeft, keyCode::controlLeft, "", 0};
  keys.pressed(control);
  EXPECT_FALSE(keys.releaseUsedUp(keyCode::controlLeft));
  keys.pressed(control);
  keys.pressed({'z', 'z', "\x1a", ctrl});
  EXPECT_FALSE(keys.releaseUsedUp('z'));
  EXPECT_TRUE(keys.releaseUsedUp(keyCode::controlLeft));
  EXPECT_FALSE(keys.releaseUsedUp(keyCode::controlLeft)); // once
}

// The keyboard's repeat sends presses with no release between them (FLTK
// drops X's release of each repeat): a press of the key already down is a
// repeat; a release, or another key, ends that.
TEST(KeyIntent, APressOfTheKeyHeldDownIsARepeat) {
  const keyPress m{'m', 'm', "m", 0}, up{0xff52, 0xff52, "", 0};
  struct Step {
    char what; // p: press m, u: press Up, r: release m
    bool repeated;
  } steps[] = {{'p', false}, {'p', true}, {'p', true}, {'r', false}, {'p', false},
               {'u', false}, {'p', false}, {'p', true}};
  keyReader keys;
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    SCOPED_TRACE(i);
    if (steps[i].what == 'r') {
      keys.released('m');
      continue;
    }
    keys.pressed(steps[i].what == 'u' ? up : m);
    EXPECT_EQ(keys.repeated(), steps[i].repeated);
  }
}

TEST(KeyIntent, TheTooltipsNameTheKeysOfTheTable) {
  EXPECT_EQ(keyNames(keyAction::up), "Up, keypad /");
  EXPECT_EQ(keyNames(keyAction::middle), "M, keypad +");
  EXPECT_EQ(keyNames(keyAction::redo, " or "), "Ctrl+Shift+Z or Ctrl+Y");
}

} // namespace
