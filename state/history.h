#pragma once
// A change of the roll history as the player makes it: drop some results from
// the end, then append some. A result, "del.", "clear" and a paste are all one.
#include <cstddef>
#include <vector>

struct historyEdit {
  static constexpr size_t kAll = static_cast<size_t>(-1);
  size_t drop = 0;         // results removed from the end (kAll: every one)
  std::vector<int> append; // then appended, oldest first

  static historyEdit add(int roll) { return {0, {roll}}; }
  static historyEdit dropLast() { return {1, {}}; }
  static historyEdit clear() { return {kAll, {}}; }
};

// Applies `edit` to `rolls` (dropping at most what is there) and returns the
// edit that undoes it. Only what was dropped is kept, so undoing a click costs
// a few bytes and undoing a clear the history it removed.
historyEdit applyEdit(std::vector<int>& rolls, const historyEdit& edit);

// applyEdit in two steps, for a change taken whole or not at all: prepareEdit
// makes every allocation (the edit that undoes `edit`, room in `rolls` for the
// change and for its undoing) and may throw, leaving `rolls` as they are;
// commitEdit then changes `rolls` and cannot fail. Committing the returned
// edit next puts `rolls` back as they were, again without allocating.
historyEdit prepareEdit(std::vector<int>& rolls, const historyEdit& edit);
void commitEdit(std::vector<int>& rolls, const historyEdit& edit) noexcept;

// The one edit that does what `first` then `second` do, on any history: what
// `second` drops comes off `first`'s appended results before the history's own.
historyEdit composeEdits(const historyEdit& first, const historyEdit& second);

// True for the edit that changes nothing.
inline bool isNoEdit(const historyEdit& edit) { return edit.drop == 0 && edit.append.empty(); }
