#pragma once
// The sentences the panel says, worded here from what the layers below report
// (a code and its details: a path, a size, an errno). Sizes are decimal
// megabytes (10^6 bytes).
#include <string>

#include "state/history.h"
#include "state/stateFile.h"
#include "state/transfer.h"

// A failure as a player reads it: "disk full", "folder is read-only", "not a folder"...
std::string failureText(int err);

// The results file.
std::string notSavedText(const saveProblem& why);        // "" when nothing is wrong
std::string reloadedText();                              // the file was read again
std::string setAsideText(const setAsideResult& aside);   // "" unless a file was set aside
// What quitting now would lose, and why, in a sentence or two.
std::string unsavedText(const historyEdit& unsaved, const saveProblem& why);

// A clear that could not keep what it removes in `clearedPath`.
std::string notClearedText(const std::string& clearedPath, int err);
// No lock could be had.
std::string notLockedText(int err);

// Why a paste (or, with `drop`, a drop) brought nothing, from how its transfer ended.
// REQUIRES: why != transferEnd::whole.
std::string notTransferredText(transferEnd why, bool drop);
