#pragma once
// Undo and redo of the history's changes, and the results a clear removed,
// kept beside the state file so that a clear can be undone after a restart.
#include <string>
#include <vector>

#include "state/undoStack.h"

extern undoStack undoSteps; // filled by changeHistory

// Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y: each a change like any other.
void undoLast();
void redoLast();

// Forgets every undo and redo step: for when the history is replaced by what
// another program wrote, so that no step applies to results it never saw.
void forgetUndoSteps();

// Where a clear keeps what it removed: `statePath`.cleared ("" keeps nothing).
void setClearedPath(const std::string& statePath);
const std::string& clearedPath();

// Writes `rolls` (the history about to be cleared) to the cleared file,
// atomically; nothing for an empty history. "" when kept, else why not.
std::string keepCleared(const std::vector<int>& rolls);

// At start-up, once the history is loaded: the results of the last clear, if
// the history does not start with them already, become the oldest undo step.
void offerLastClear();
