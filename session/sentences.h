#pragma once
// Every sentence the window shows but the design's own instructions
// (instructions.h): the panel's lines and the tooltips. The layers below
// report what happened (a code, a path, a size, an errno); this is where it is
// worded, once. Sizes are in MB of 10^6 bytes.
#include <cstddef>
#include <string>

#include "state/history.h"
#include "state/historyText.h"

// A size in whole MB of 10^6 bytes, rounded up ("18 MB"), or down for what a
// place can take, so that a text over a limit never reads as the limit itself.
enum class rounding { up, down };
std::string sizeText(size_t bytes, rounding r = rounding::up);

// A failed system call as the player reads it: "disk full", "no permission",
// "larger than 100 MB" (EFBIG, the limit on every input)...
std::string errorText(int err);

// Why a paste brought nothing, as the panel says it after "Not pasted: ": one
// short line of valid UTF-8 whatever the text held.
std::string pasteProblemText(const pasteProblem& problem);

// The lines above the panel's text.
std::string pastedLine(size_t results);                      // "Pasted: 19 results"
std::string notPastedLine(const pasteProblem& problem);      // "Not pasted: " and why
std::string undoneLine(size_t before, size_t after);         // "Undone: 26 results put back"
std::string redoneLine(const historyEdit& step, size_t before, size_t after); // "Redone: del."
std::string notCopiedLine(size_t textBytes, size_t capacity);
std::string notClearedLine(const std::string& keptIn, int err); // the cleared file that could not be written
std::string notLockedLine(int err);
std::string notSavedLine(const std::string& problem);
extern const char* const reloadedLine;
extern const char* const outOfMemoryLine;
// A step that could not start a helper thread (`err` as the system gave it).
std::string threadFailedLine(int err);

// The file name alone, for a line that must stay short.
std::string baseName(const std::string& path);

// The tooltips, each naming its keys from the table they are read with.
enum class tip { chart, up, down, middle, del, clear, tipButton, help, column, panel };
std::string tooltipText(tip which);
