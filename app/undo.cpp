/*
 * Feeds undo and redo steps back through changeHistory(), and links the file of cleared results to
 * the undo stack. setClearedPath() has to run before keepCleared() or offerLastClear() can use
 * that file.
 */
#include "app/undo.h"

#include "app/zuno.h"
#include "state/filesystem.h"
#include "state/clearedFile.h"

undoStack undoSteps;

namespace {
std::string clearedFile;
}

void undoLast() {
  if (undoSteps.canUndo()) changeHistory(undoSteps.takeUndo(), editSource::undo);
}

void redoLast() {
  if (undoSteps.canRedo()) changeHistory(undoSteps.takeRedo(), editSource::redo);
}

void forgetUndoSteps() { undoSteps.clear(); }

void setClearedPath(const std::string& statePath) {
  clearedFile = clearedPathFor(statePath);
}

const std::string& clearedPath() { return clearedFile; }

std::string keepCleared(const std::vector<int>& rolls) {
  // With no path set this also returns "", the same answer as for a successful write.
  if (rolls.empty() || clearedFile.empty()) return "";
  const int err = keepCleared(clearedFile, rolls);
  return err ? failureText(err) : "";
}

void offerLastClear() {
  std::vector<int> cleared;
  if (!readCleared(clearedFile, cleared)) return;
  historyEdit restore;
  if (restoreCleared(cleared, mvalues, restore)) undoSteps.addOldest(std::move(restore));
}
