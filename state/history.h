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

// The one edit that does what `first` then `second` do, on any history: what
// `second` drops comes off `first`'s appended results before the history's own.
historyEdit composeEdits(const historyEdit& first, const historyEdit& second);

// True for the edit that changes nothing.
inline bool isNoEdit(const historyEdit& edit) { return edit.drop == 0 && edit.append.empty(); }
