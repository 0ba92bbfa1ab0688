// The undo steps against a model that keeps every whole history: any sequence
// of results, deletions, clears, pastes, undos, redos and a restored clear
// leaves the same history and the same steps to undo and redo. Every edit
// made, composed into one, does on another history what the edits do one by
// one. Two bytes per action.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "check.h"
#include "state/undoStack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using history = std::vector<int>;
  history rolls;
  undoStack steps;
  std::vector<history> past, future; // the model
  const history other = {5, 5, 17};
  history otherOneByOne = other;
  historyEdit composed;

  auto apply = [&](const historyEdit& edit, editSource from) {
    // Taken in two steps, and taken back without a new allocation: where a
    // change that could not be saved is undone.
    history tried = rolls;
    const historyEdit back = prepareEdit(tried, edit);
    const size_t room = tried.capacity();
    commitEdit(tried, edit);
    commitEdit(tried, back);
    FUZZ_CHECK(tried == rolls && tried.capacity() == room);
    steps.record(applyEdit(rolls, edit), from);
    applyEdit(otherOneByOne, edit);
    composed = composeEdits(composed, edit);
  };
  for (size_t i = 0; i + 1 < size && i < 4096; i += 2) {
    const uint8_t op = data[i] % 7, arg = data[i + 1];
    const history before = rolls;
    switch (op) {
    case 0: apply(historyEdit::add(arg % 37), editSource::player); break;
    case 1: apply(historyEdit::dropLast(), editSource::player); break;
    case 2: apply(historyEdit::clear(), editSource::player); break;
    case 3: {
      historyEdit paste;
      for (int k = 0; k < arg % 6; ++k) paste.append.push_back((arg + 7 * k) % 37);
      apply(paste, editSource::player);
      break;
    }
    case 4:
      FUZZ_CHECK(steps.canUndo() == !past.empty());
      if (!steps.canUndo()) continue;
      apply(steps.takeUndo(), editSource::undo);
      future.push_back(before);
      FUZZ_CHECK(rolls == past.back());
      past.pop_back();
      continue;
    case 5:
      FUZZ_CHECK(steps.canRedo() == !future.empty());
      if (!steps.canRedo()) continue;
      apply(steps.takeRedo(), editSource::redo);
      past.push_back(before);
      FUZZ_CHECK(rolls == future.back());
      future.pop_back();
      continue;
    case 6: {
      const history cleared(arg % 4, arg % 37);
      historyEdit restore;
      if (restoreCleared(cleared, rolls, restore)) {
        history whole = cleared;
        whole.insert(whole.end(), rolls.begin(), rolls.end());
        past.insert(past.begin(), whole);
        steps.addOldest(restore);
      } else {
        FUZZ_CHECK(cleared.empty() ||
                   (rolls.size() >= cleared.size() && std::equal(cleared.begin(), cleared.end(), rolls.begin())));
      }
      continue;
    }
    }
    if (rolls != before) {
      past.push_back(before);
      future.clear();
    }
    FUZZ_CHECK(steps.canUndo() == !past.empty() && steps.canRedo() == !future.empty());
  }
  history composedOnOther = other;
  applyEdit(composedOnOther, composed);
  FUZZ_CHECK(composedOnOther == otherOneByOne);
  return 0;
}
