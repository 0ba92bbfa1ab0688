#include "state/history.h"

historyEdit applyEdit(std::vector<int>& rolls, const historyEdit& edit) {
  const size_t drop = edit.drop < rolls.size() ? edit.drop : rolls.size();
  historyEdit undo;
  undo.drop = edit.append.size();
  undo.append.assign(rolls.end() - static_cast<std::ptrdiff_t>(drop), rolls.end());
  rolls.resize(rolls.size() - drop);
  rolls.insert(rolls.end(), edit.append.begin(), edit.append.end());
  return undo;
}
