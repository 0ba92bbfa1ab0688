#pragma once
// Undo and redo over the roll history and the arrows, in the order they came.
// A change of the history is kept as the edit that takes it back (or forward
// again), as applyEdit returns it: undoing a click costs a "drop 1"; only a
// clear or a paste keeps the results it removed or added. An arrow's press is
// kept as what was on show before it and after it.
#include <cstdint>
#include <vector>

#include "state/history.h"

// Who made a change, and so where the edit that reverses it goes.
enum class editSource { player, undo, redo };

// The bets and the split on show, with what goes with them: the split's
// counters, the bets each arrow keeps and the chart's hits.
struct betsShown {
  std::vector<int> bets, countg, upKeeps, downKeeps;
  uint64_t split = 0;
  std::vector<bool> hits;
  bool arrowsActive = false, middleActive = false;
};

// One step: a change of the history, or an arrow's press.
struct undoStep {
  historyEdit edit;       // the edit that reverses the change (none for an arrow)
  bool narrowing = false; // an arrow's press: `before` is put back to undo it, `after` to redo it
  bool up = false;        // which arrow
  betsShown before, after;
};

class undoStack {
public:
  // Files `inverse`, the edit that reverses a change just made. A player's
  // change makes it the next step to undo and forgets what could be redone
  // (a change that changed nothing is not a step); an undone change goes to
  // the redo steps, a redone one back to the undo steps.
  void record(historyEdit inverse, editSource from);
  // Files an arrow's press (`step.narrowing`): the player's, or one just undone or redone, as above.
  void record(undoStep step, editSource from);

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }

  // Room for `n` more steps on either stack, so that record and take cannot
  // fail for want of memory. May throw std::bad_alloc, changing nothing.
  void reserveStep(size_t n = 1);

  // The newest step, left on its stack. REQUIRES: canUndo() / canRedo().
  const undoStep& nextUndo() const { return undo_.back(); }
  const undoStep& nextRedo() const { return redo_.back(); }

  // The newest step, taken off its stack. REQUIRES: canUndo() / canRedo().
  undoStep takeUndo();
  undoStep takeRedo();

  // A step under every other one: undone only once all later ones are.
  void addOldest(historyEdit inverse);

  // Forgets every step, as when the history was replaced from elsewhere.
  void clear();

private:
  std::vector<undoStep> undo_, redo_;
};

// The step that puts back the results of an earlier clear (`cleared`) in
// front of the history `rolls`; false when `rolls` already starts with them
// (they were put back already) or there are none.
bool restoreCleared(const std::vector<int>& cleared, const std::vector<int>& rolls, historyEdit& step);
