#pragma once
// The program's command line: what it asks for, and the texts printed for it.
#include <string>

struct commandLineAction {
  enum kind { run, show, refuse };
  kind what;
  std::string text; // show: the text for stdout; refuse: the line for stderr
  int exitCode;     // for show and refuse
};

// Reads the arguments: none runs the window; --version or --help alone shows
// its text (exit 0); anything else is refused with one line (exit 2).
commandLineAction readCommandLine(int argc, const char* const* argv);

// The line printed when the X display cannot be opened; `display` is the
// DISPLAY variable's value, null when it is not set.
std::string noDisplayMessage(const char* display);
