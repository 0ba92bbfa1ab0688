#pragma once
// The program's short instructions: under the status panel's numbers, and in
// the Help window. One text, so that the two never drift apart.
#include <string>

// The instruction HTML at the foot of the status panel.
extern const std::string inst;

// The Help window's text.
extern const std::string helpText;
