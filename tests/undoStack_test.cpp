/*
 * Checks undo and redo of the roll history and of the shown bets against a small session that
 * holds the rolls, the bets and the stack. A change applies an edit to the rolls and records what
 * applyEdit returns. Undo and redo take a step off the stack, carry it out and record it again
 * with its source, and that second record is what makes the step available in the other direction.
 * The last test also places a restoring step beneath the recorded ones with addOldest.
 */
#include "state/undoStack.h"

#include <gtest/gtest.h>

namespace {
// The history and its steps as the program keeps them: every change goes
// through applyEdit and files its inverse.
// An arrow's press shows other bets (here the bet list alone stands for what
// is shown); a change of the history starts the bets afresh.
struct session {
  std::vector<int> rolls;
  std::vector<int> bets = {0, 1, 2};
  undoStack steps;
  void change(const historyEdit& e, editSource from = editSource::player) {
    steps.record(applyEdit(rolls, e), from);
    bets = {0, 1, 2};
  }
  void arrow(std::vector<int> to) {
    undoStep step;
    step.narrowing = true;
    step.before.bets = bets;
    // The old bets were copied on the line above, before this overwrites them; the chain moves the
    // new list into bets first and then copies it into after.
    step.after.bets = bets = std::move(to);
    steps.record(std::move(step), editSource::player);
  }
  // A history edit goes back through change, which files a fresh inverse. A narrowing step holds
  // both sides, so it is filed again unchanged and the source alone picks the side to show.
  void take(undoStep step, editSource from) {
    if (!step.narrowing) return change(step.edit, from);
    bets = (from == editSource::undo ? step.before : step.after).bets;
    steps.record(std::move(step), from);
  }
  // With nothing to undo, && stops before takeUndo; otherwise the comma operator runs take and
  // yields true.
  bool undo() { return steps.canUndo() && (take(steps.takeUndo(), editSource::undo), true); }
  bool redo() { return steps.canRedo() && (take(steps.takeRedo(), editSource::redo), true); }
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
  // The test sees i before the decrement: from six states the body runs for 4 down to 0.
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

// Arrow presses are steps among the history's changes, in the order they came.
TEST(UndoStack, ArrowPressesTakeTheirTurnAmongChanges) {
  session s;
  s.change(historyEdit::add(5));
  s.arrow({1, 2});
  s.arrow({2});
  s.change(historyEdit::add(6));
  s.arrow({0});
  using V = std::vector<int>;
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(s.bets, (V{0, 1, 2})) << "the arrow after 6 undone";
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(s.rolls, (V{5}));
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(s.bets, (V{1, 2}));
  EXPECT_EQ(s.rolls, (V{5}));
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(s.bets, (V{0, 1, 2}));
  ASSERT_TRUE(s.redo());
  EXPECT_EQ(s.bets, (V{1, 2}));
  ASSERT_TRUE(s.redo());
  EXPECT_EQ(s.bets, (V{2}));
  ASSERT_TRUE(s.redo());
  EXPECT_EQ(s.rolls, (V{5, 6}));
  s.arrow({1}); // a new press forgets what could be redone
  EXPECT_FALSE(s.steps.canRedo());
  ASSERT_TRUE(s.undo());
  // Redoing the 6 started the bets afresh, so this is what the last press stored as its before.
  EXPECT_EQ(s.bets, (V{0, 1, 2}));
  EXPECT_EQ(s.rolls, (V{5, 6}));
}

TEST(UndoStack, ANewChangeForgetsWhatCouldBeRedoneAndANoChangeIsNoStep) {
  session s;
  s.change(historyEdit::add(5));
  s.change(historyEdit::add(6));
  s.undo();
  s.change(historyEdit::clear()); // of {5}
  EXPECT_FALSE(s.steps.canRedo());
  s.change(historyEdit::clear()); // of nothing
  // The clear of nothing filed no step, so one undo already reaches the clear of {5}.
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
    // Filed beneath the 9 added next: the first undo takes the 9 away, and only the second puts
    // the cleared results in front, {7} becoming {1, 2, 7}.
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
