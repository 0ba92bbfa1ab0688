#include "app/undo.h"

#include "app/zuno.h"
#include "state/filesystem.h"
#include "state/stateFile.h"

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
  clearedFile = statePath.empty() ? "" : statePath + ".cleared";
}

const std::string& clearedPath() { return clearedFile; }

std::string keepCleared(const std::vector<int>& rolls) {
  if (rolls.empty() || clearedFile.empty()) return "";
  const int err = writeFileAtomically(clearedFile, encodeRolls(rolls));
  return err ? failureText(err) : "";
}

void offerLastClear() {
  std::vector<unsigned char> bytes;
  if (clearedFile.empty() || readRegularFile(clearedFile, bytes) != 0) return;
  std::vector<int> cleared;
  if (decodeRolls(bytes, cleared)) return; // not a file this program wrote
  historyEdit restore;
  if (restoreCleared(cleared, mvalues, restore)) undoSteps.addOldest(std::move(restore));
}
