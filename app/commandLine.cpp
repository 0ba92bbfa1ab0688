/*
 * Turns the program's arguments into a value for the caller to act on: run the window, show a
 * text, or refuse with an error line. Nothing here prints or exits; the text and the exit code
 * travel back in the returned commandLineAction. The message for a display that cannot be opened
 * is likewise only built here, from the value handed in.
 */
#include "app/commandLine.h"

#include <cstring>

namespace {

// Filled at start-up, so readCommandLine must not be called from another file's static
// initialiser, which may run first.
const std::string versionText = std::string("Zuno ") + ZUNO_VERSION + "\n";

// What --help prints (the Help button shows the instructions instead).
const char* const usageText =
    "Usage: zuno [--help | --version]\n"
    "Zuno, an assistant for single-zero roulette. Enter each result of the wheel in the\n"
    "window's grid; from 24 results on it proposes a split of the numbers still bet on,\n"
    "charts how one side would have fared, and lets you keep one side with the arrows.\n"
    "\n"
    "The results are kept in $XDG_STATE_HOME/zuno/zuno.val (by default\n"
    "~/.local/state/zuno/zuno.val); a program run from its own folder (a build tree,\n"
    "a copy in ~/bin, not an installed one) keeps them in zuno.val beside itself\n"
    "when that folder is writable.\n"
    "\n"
    "Keys: 0-9 (main row or keypad, NumLock on or off) enter results (1, 2, 3 wait for a\n"
    "second digit; Return enters one alone), Backspace removes the newest, Ctrl+Z undoes,\n"
    "Ctrl+Y redoes, Ctrl+C copies the history, Ctrl+V pastes, Up and Down (keypad / and *)\n"
    "are the arrows, M (keypad +) shows another split, Ctrl+plus and Ctrl+minus scale the\n"
    "window by a quarter, Ctrl+0 goes back to the desktop's scale, Escape ends the program.\n"
    "\n"
    "The scale, 1 to 4: ZUNO_SCALE if set, else the last chosen, else the desktop's\n"
    "(Xft.dpi, GDK_SCALE), kept with the window's place in $XDG_STATE_HOME/zuno/window.\n"
    "ZUNO_ISA (scalar, sse2, avx2, avx512) narrows the split search's instruction set.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

} // namespace

commandLineAction readCommandLine(int argc, const char* const* argv) {
  // Also covers an argc of 0, where argv[1] below would be out of bounds.
  if (argc <= 1) return {commandLineAction::run, "", 0};
  const char* first = argv[1];
  if (argc == 2 && std::strcmp(first, "--version") == 0) return {commandLineAction::show, versionText, 0};
  if (argc == 2 && std::strcmp(first, "--help") == 0) return {commandLineAction::show, usageText, 0};
  // Name the first argument that cannot be taken: an option is only valid alone.
  const bool known = std::strcmp(first, "--version") == 0 || std::strcmp(first, "--help") == 0;
  // A known first option gets here only with an argc of 3 or more, since the returns above took
  // argc 2, so argv[2] exists. Both `--help x` and `x --help` name x.
  const std::string bad = known ? argv[2] : first;
  return {commandLineAction::refuse, "zuno: unexpected argument '" + bad + "' (see zuno --help)\n", 2};
}

std::string noDisplayMessage(const char* display) {
  // Null is tested before the first character is read; a value such as :0 is shown in quotes.
  const std::string which = display == nullptr ? "not set"
                            : *display == '\0'  ? "empty"
                                                : "'" + std::string(display) + "'";
  return "zuno: cannot open the X display (DISPLAY is " + which + "); start it from a desktop session\n";
}
