#pragma once
// Undo and redo over the roll history. A step is the edit that takes the
// history back (or forward again), as applyEdit returns it: undoing a click
// costs a "drop 1"; only a clear or a paste keeps the results it removed or added.
#include <vector>

#include "state/history.h"

// Who made a change, and so where the edit that reverses it goes.
enum class editSource { player, undo, redo };

class undoStack {
public:
  // Files `inverse`, the edit that reverses a change just made. A player's
  // change makes it the next step to undo and forgets what could be redone
  // (a change that changed nothing is not a step); an undone change goes to
  // the redo steps, a redone one back to the undo steps.
  void record(historyEdit inverse, editSource from);

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }

  // Room for one more step on either stack, so that record and take cannot
  // fail for want of memory. May throw std::bad_alloc, changing nothing.
  void reserveStep();

  // The newest step, left on its stack. REQUIRES: canUndo() / canRedo().
  const historyEdit& nextUndo() const { return undo_.back(); }
  const historyEdit& nextRedo() const { return redo_.back(); }

  // The newest step, taken off its stack. REQUIRES: canUndo() / canRedo().
  historyEdit takeUndo();
  historyEdit takeRedo();

  // A step under every other one: undone only once all later ones are.
  void addOldest(historyEdit inverse);

  // Forgets every step, as when the history was replaced from elsewhere.
  void clear();

private:
  std::vector<historyEdit> undo_, redo_;
};

// The step that puts back the results of an earlier clear (`cleared`) in
// front of the history `rolls`; false when `rolls` already starts with them
// (they were put back already) or there are none.
bool restoreCleared(const std::vector<int>& cleared, const std::vector<int>& rolls, historyEdit& step);
