/*
 * Drives an undoStack together with a plain vector of results. A change is applied with applyEdit,
 * and the inverse it returns is recorded with its source. Undo and redo take a step and send it
 * through the same path, so undoing files the step that redo needs. The tests walk the history
 * both ways and compare the results after the steps.
 */
#include "state/undoStack.h"

#include <gtest/gtest.h>

namespace {
// The history and its steps as the program keeps them: every change goes
// through applyEdit and files its inverse.
struct session {
  std::vector<int> rolls;
  undoStack steps;
  void change(const historyEdit& e, editSource from = editSource::player) {
    steps.record(applyEdit(rolls, e), from);
  }
  // The check comes first, so a step is taken only when there is one; the comma makes the result
  // true once the change is made.
  bool undo() { return steps.canUndo() && (change(steps.takeUndo(), editSource::undo), true); }
  bool redo() { return steps.canRedo() && (change(steps.takeRedo(), editSource::redo), true); }
};
} // namespace

TEST(UndoStack, UndoAndRedoWalkEveryChangeBackAndForth) {
  session s;
  const std::vector<std::vector<int>> states = {{}, {5}, {5, 17}, {5}, {}, {1, 2, 3}};
  s.change(historyEdit::add(5));
  s.change(historyEdit::add(17));
  s.change(historyEdit::dropLast());
  s.change(historyEdit::clear());
  s.change({0, {1, 2, 3}}); // a paste
  // states[i] holds the results after i changes; the test decrements i, so the body runs from 4
  // down to 0.
  for (size_t i = states.size() - 1; i-- > 0;) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.rolls, states[i]);
  }
  EXPECT_FALSE(s.undo());
  for (size_t i = 1; i < states.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(s.redo());
    EXPECT_EQ(s.rolls, states[i]);
  }
  EXPECT_FALSE(s.redo());
}

TEST(UndoStack, ANewChangeForgetsWhatCouldBeRedoneAndANoChangeIsNoStep) {
  session s;
  s.change(historyEdit::add(5));
  s.change(historyEdit::add(6));
  s.undo();
  s.change(historyEdit::clear()); // of {5}
  EXPECT_FALSE(s.steps.canRedo());
  // Had this been filed as a step, the undo below would bring back nothing instead of {5}.
  s.change(historyEdit::clear()); // of nothing
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(s.rolls, std::vector<int>{5});
}

TEST(UndoStack, AnEarlierClearIsPutBackInFrontOnceEveryLaterStepIsUndone) {
  struct Case {
    const char* name;
    std::vector<int> cleared, rolls;
    bool offered;
    std::vector<int> after;
  } cases[] = {
      {"nothing since", {1, 2}, {}, true, {1, 2}},
      {"results since", {1, 2}, {7}, true, {1, 2, 7}},
      {"put back already", {1, 2}, {1, 2, 7}, false, {}},
      {"no cleared results", {}, {7}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session s;
    s.rolls = c.rolls;
    historyEdit restore;
    ASSERT_EQ(restoreCleared(c.cleared, c.rolls, restore), c.offered);
    if (!c.offered) continue;
    // Goes beneath the steps made later. With {1, 2} cleared and {7} since, adding 9 and undoing
    // gives {7}, and the next undo reaches this step and gives {1, 2, 7}.
    s.steps.addOldest(restore);
    s.change(historyEdit::add(9));
    s.undo();
    EXPECT_EQ(s.rolls, c.rolls);
    s.undo();
    EXPECT_EQ(s.rolls, c.after);
    s.undo();
    EXPECT_EQ(s.rolls, c.after); // nothing older
    ASSERT_TRUE(s.redo());
    EXPECT_EQ(s.rolls, c.rolls) << "redo takes the putting back away again";
  }
}
