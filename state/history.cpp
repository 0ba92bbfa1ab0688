#include "state/history.h"

#include <algorithm>

historyEdit applyEdit(std::vector<int>& rolls, const historyEdit& edit) {
  historyEdit undo = prepareEdit(rolls, edit);
  commitEdit(rolls, edit);
  return undo;
}

historyEdit prepareEdit(std::vector<int>& rolls, const historyEdit& edit) {
  const size_t drop = edit.drop < rolls.size() ? edit.drop : rolls.size();
  historyEdit undo;
  undo.drop = edit.append.size();
  undo.append.assign(rolls.end() - static_cast<std::ptrdiff_t>(drop), rolls.end());
  // The capacity never shrinks, so the undoing fits too: it only goes back to
  // the size the rolls have now. Grown by an eighth at least, so that clicks
  // one by one do not each copy the history, nor a long one double its memory.
  const size_t need = rolls.size() - drop + edit.append.size();
  if (need > rolls.capacity()) rolls.reserve(std::max(need, rolls.capacity() + rolls.capacity() / 8 + 64));
  return undo;
}

void commitEdit(std::vector<int>& rolls, const historyEdit& edit) noexcept {
  const size_t drop = edit.drop < rolls.size() ? edit.drop : rolls.size();
  rolls.resize(rolls.size() - drop);
  // Within the room prepareEdit made: no allocation.
  rolls.insert(rolls.end(), edit.append.begin(), edit.append.end());
}

historyEdit composeEdits(const historyEdit& first, const historyEdit& second) {
  if (second.drop == historyEdit::kAll) return second;
  historyEdit both = first;
  // Dropping 1 and appending 5, 7, then dropping 3 and appending 9, becomes drop 2, append 9.
  const size_t fromAppended = second.drop < both.append.size() ? second.drop : both.append.size();
  both.append.resize(both.append.size() - fromAppended);
  const size_t rest = second.drop - fromAppended;
  // Compared by subtraction, since the sum could wrap round to a small drop.
  if (both.drop == historyEdit::kAll || rest >= historyEdit::kAll - both.drop)
    both.drop = historyEdit::kAll;
  else
    both.drop += rest;
  both.append.insert(both.append.end(), second.append.begin(), second.append.end());
  return both;
}
