/*
 * Checks edits of a list of results, where an edit drops a number of results from the end and then
 * appends others. applyEdit changes the list in place and returns the edit that takes the change
 * back, and composeEdits joins two edits into one with the same effect.
 */
#include "state/history.h"

#include <gtest/gtest.h>

TEST(HistoryEdit, EveryEditIsUndoneByTheEditItReturns) {
  struct Case {
    const char* name;
    std::vector<int> before;
    historyEdit edit;
    std::vector<int> after;
  } cases[] = {
      {"a result", {1, 2}, historyEdit::add(36), {1, 2, 36}},
      {"a result on nothing", {}, historyEdit::add(0), {0}},
      {"del.", {1, 2, 3}, historyEdit::dropLast(), {1, 2}},
      {"del. on nothing", {}, historyEdit::dropLast(), {}},
      {"clear", {5, 6, 7}, historyEdit::clear(), {}},
      {"a paste", {9}, historyEdit{0, {10, 13, 26}}, {9, 10, 13, 26}},
      {"more dropped than there are", {4, 5}, historyEdit{3, {7}}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> rolls = c.before;
    // The undo must fit what really happened, not what was asked: dropping 3 from {4, 5} and
    // adding 7 leaves {7}, so the undo has to remove the 7 and put back 4 and 5. Applying it
    // returns the redo in the same way.
    const historyEdit undo = applyEdit(rolls, c.edit);
    EXPECT_EQ(rolls, c.after);
    const historyEdit redo = applyEdit(rolls, undo);
    EXPECT_EQ(rolls, c.before);
    applyEdit(rolls, redo);
    EXPECT_EQ(rolls, c.after);
  }
}

TEST(HistoryEdit, UndoKeepsOnlyWhatWasDropped) {
  std::vector<int> rolls(100000, 3);
  // The order counts: this call adds the 5 that the next one drops. An undo that copied the list
  // would hold 100000 results here instead of none.
  EXPECT_TRUE(applyEdit(rolls, historyEdit::add(5)).append.empty());
  EXPECT_EQ(applyEdit(rolls, historyEdit::dropLast()).append, std::vector<int>{5});
}

TEST(HistoryEdit, TwoEditsComposeIntoOne) {
  struct Case {
    const char* name;
    // The second edit first uses up what the first appended: after {1, {7}}, a drop of 3 takes the
    // 7 and two older results, so both together drop 1 + 2 = 3. A drop of kAll stays kAll and does
    // not grow.
    historyEdit first, second, both;
  } cases[] = {
      {"two results", historyEdit::add(5), historyEdit::add(6), {0, {5, 6}}},
      {"a result taken back", historyEdit::add(5), historyEdit::dropLast(), {0, {}}},
      {"del. twice", historyEdit::dropLast(), historyEdit::dropLast(), {2, {}}},
      {"del. past the results added", {1, {7}}, {3, {8}}, {3, {8}}},
      {"clear, then a result", historyEdit::clear(), historyEdit::add(9), {historyEdit::kAll, {9}}},
      {"a result, then clear", historyEdit::add(9), historyEdit::clear(), historyEdit::clear()},
      {"del. after clear", historyEdit::clear(), historyEdit::dropLast(), historyEdit::clear()},
  };
  // Checked on the edits themselves and on histories they apply to.
  const std::vector<int> histories[] = {{}, {1}, {1, 2, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const historyEdit both = composeEdits(c.first, c.second);
    // The fields are compared too, since different edits can look alike on a short history: drops
    // of 2 and of 3 both empty {1}.
    EXPECT_EQ(both.drop, c.both.drop);
    EXPECT_EQ(both.append, c.both.append);
    for (const std::vector<int>& h : histories) {
      std::vector<int> stepwise = h, atOnce = h;
      applyEdit(stepwise, c.first);
      applyEdit(stepwise, c.second);
      applyEdit(atOnce, both);
      EXPECT_EQ(atOnce, stepwise);
    }
  }
}
