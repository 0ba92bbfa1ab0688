/*
 * Keeps two stacks of steps, newest at the back, and moves steps between them as changes are
 * undone and redone. A step taken by takeUndo comes back through record as its reverse, with the
 * source undo, and so lands on the redo stack; takeRedo works the other way round. Only a player's
 * change empties the redo steps.
 */
#include "state/undoStack.h"

#include <algorithm>
#include <utility>

void undoStack::record(historyEdit inverse, editSource from) {
  if (from == editSource::player && isNoEdit(inverse)) return;
  undoStep step;
  step.edit = std::move(inverse);
  record(std::move(step), from);
}

void undoStack::record(undoStep step, editSource from) {
  switch (from) {
  case editSource::player:
    redo_.clear();
    undo_.push_back(std::move(step));
    break;
  case editSource::undo:
    redo_.push_back(std::move(step));
    break;
  case editSource::redo:
    undo_.push_back(std::move(step));
    break;
  }
}

void undoStack::reserveStep(size_t n) {
  // Doubling, as push_back would, so that a long session is not quadratic.
  for (std::vector<undoStep>* steps : {&undo_, &redo_})
    if (steps->capacity() - steps->size() < n) steps->reserve(std::max(steps->size() + n, 2 * steps->size() + 8));
}

undoStep undoStack::takeUndo() {
  undoStep step = std::move(undo_.back());
  undo_.pop_back();
  return step;
}

undoStep undoStack::takeRedo() {
  undoStep step = std::move(redo_.back());
  redo_.pop_back();
  return step;
}

void undoStack::addOldest(historyEdit inverse) {
  undoStep step;
  step.edit = std::move(inverse);
  undo_.insert(undo_.begin(), std::move(step));
}

void undoStack::clear() {
  // Emptying a vector keeps its capacity, so the shrinking asks for it back; room made by
  // reserveStep may then be gone.
  undo_.clear();
  redo_.clear();
  undo_.shrink_to_fit();
  redo_.shrink_to_fit();
}

bool restoreCleared(const std::vector<int>& cleared, const std::vector<int>& rolls, historyEdit& step) {
  if (cleared.empty()) return false;
  if (rolls.size() >= cleared.size() && std::equal(cleared.begin(), cleared.end(), rolls.begin())) return false;
  // With cleared {20, 21} and rolls {4}, the step drops everything and appends {20, 21, 4}.
  step.drop = historyEdit::kAll;
  step.append = cleared;
  step.append.insert(step.append.end(), rolls.begin(), rolls.end());
  return true;
}
