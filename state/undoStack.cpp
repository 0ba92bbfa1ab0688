#include "state/undoStack.h"

#include <algorithm>
#include <utility>

void undoStack::record(historyEdit inverse, editSource from) {
  switch (from) {
  case editSource::player:
    if (inverse.drop == 0 && inverse.append.empty()) return;
    redo_.clear();
    undo_.push_back(std::move(inverse));
    break;
  case editSource::undo:
    redo_.push_back(std::move(inverse));
    break;
  case editSource::redo:
    undo_.push_back(std::move(inverse));
    break;
  }
}

void undoStack::reserveStep() {
  // Doubling, as push_back would, so that a long session is not quadratic.
  for (std::vector<historyEdit>* steps : {&undo_, &redo_})
    if (steps->size() == steps->capacity()) steps->reserve(steps->empty() ? 8 : 2 * steps->size());
}

historyEdit undoStack::takeUndo() {
  historyEdit step = std::move(undo_.back());
  undo_.pop_back();
  return step;
}

historyEdit undoStack::takeRedo() {
  historyEdit step = std::move(redo_.back());
  redo_.pop_back();
  return step;
}

void undoStack::addOldest(historyEdit inverse) { undo_.insert(undo_.begin(), std::move(inverse)); }

void undoStack::clear() {
  undo_.clear();
  redo_.clear();
  undo_.shrink_to_fit();
  redo_.shrink_to_fit();
}

bool restoreCleared(const std::vector<int>& cleared, const std::vector<int>& rolls, historyEdit& step) {
  if (cleared.empty()) return false;
  if (rolls.size() >= cleared.size() && std::equal(cleared.begin(), cleared.end(), rolls.begin())) return false;
  step.drop = historyEdit::kAll;
  step.append = cleared;
  step.append.insert(step.append.end(), rolls.begin(), rolls.end());
  return true;
}
