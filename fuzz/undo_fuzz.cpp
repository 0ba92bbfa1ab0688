// The undo steps against a model that keeps every whole history and what was
// on show: any sequence of results, deletions, clears, pastes, arrow presses,
// undos, redos and a restored clear leaves the same history, the same bets on
// show and the same steps to undo and redo, of the same kinds in the same order. Every edit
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
  // The model: for a change of the history, the whole history before it (to
  // undo) or after it (to redo); for an arrow's press, the bets before and after it.
  struct state {
    history rolls;
    bool narrowing;
    std::vector<int> before, after;
  };
  std::vector<state> past, future;
  const std::vector<int> fresh = {0};
  std::vector<int> bets = fresh; // what is on show: a change of the history starts it afresh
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
    bets = fresh;
    applyEdit(otherOneByOne, edit);
    composed = composeEdits(composed, edit);
  };
  for (size_t i = 0; i + 1 < size && i < 4096; i += 2) {
    const uint8_t op = data[i] % 8, arg = data[i + 1];
    const history before = rolls;
    const std::vector<int> betsBefore = bets;
    // Undoes or redoes the newest step of its stack, whichever kind it is.
    auto take = [&](undoStep step, editSource from) {
      if (!step.narrowing) return apply(step.edit, from);
      bets = (from == editSource::undo ? step.before : step.after).bets;
      steps.record(std::move(step), from);
    };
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
      FUZZ_CHECK(steps.nextUndo().narrowing == past.back().narrowing);
      take(steps.takeUndo(), editSource::undo);
      if (past.back().narrowing) {
        FUZZ_CHECK(rolls == before && bets == past.back().before);
        future.push_back(past.back());
      } else {
        FUZZ_CHECK(rolls == past.back().rolls && bets == fresh);
        future.push_back({before, false, {}, {}});
      }
      past.pop_back();
      continue;
    case 5:
      FUZZ_CHECK(steps.canRedo() == !future.empty());
      if (!steps.canRedo()) continue;
      FUZZ_CHECK(steps.nextRedo().narrowing == future.back().narrowing);
      take(steps.takeRedo(), editSource::redo);
      if (future.back().narrowing) {
        FUZZ_CHECK(rolls == before && bets == future.back().after);
        past.push_back(future.back());
      } else {
        FUZZ_CHECK(rolls == future.back().rolls && bets == fresh);
        past.push_back({before, false, {}, {}});
      }
      future.pop_back();
      continue;
    case 6: {
      const history cleared(arg % 4, arg % 37);
      historyEdit restore;
      if (restoreCleared(cleared, rolls, restore)) {
        history whole = cleared;
        whole.insert(whole.end(), rolls.begin(), rolls.end());
        past.insert(past.begin(), state{whole, false, {}, {}});
        steps.addOldest(restore);
      } else {
        FUZZ_CHECK(cleared.empty() ||
                   (rolls.size() >= cleared.size() && std::equal(cleared.begin(), cleared.end(), rolls.begin())));
      }
      continue;
    }
    case 7: { // an arrow press: the bets narrowed to one side
      undoStep step;
      step.narrowing = true;
      step.before.bets = bets;
      bets.push_back(arg);
      step.after.bets = bets;
      steps.reserveStep();
      steps.record(std::move(step), editSource::player);
      past.push_back({before, true, betsBefore, bets});
      future.clear();
      continue;
    }
    }
    if (rolls != before) {
      past.push_back({before, false, {}, {}});
      future.clear();
    }
    FUZZ_CHECK(steps.canUndo() == !past.empty() && steps.canRedo() == !future.empty());
  }
  history composedOnOther = other;
  applyEdit(composedOnOther, composed);
  FUZZ_CHECK(composedOnOther == otherOneByOne);
  return 0;
}
