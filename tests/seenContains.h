#pragma once
// Whether a seen set holds a key, for tests: the program itself only ever
// inserts. Looked up through the same pieces as the set's insert and the
// search of every path (seenLine.h), then the stash's slots as it probes them.
#include <cstdint>

#include "engine/seenLine.h"
#include "engine/seenSet.h"

inline bool seenContains(seenSet& set, uint64_t key) {
  const seenSet::searchView v = set.forSearch();
  const uint64_t h = seenSet::mix(key);
  switch (lookUp<plainLines>(v.parts[h >> 32], h)) {
  case inLines::found:
    return true;
  case inLines::absent:
    return false;
  case inLines::askStash:
    break;
  }
  const seenStash::view& stash = v.parts[h >> 32].stash;
  if (!stash.slots) return false;
  for (size_t s = stashSlot(h, stash.mask);; s = (s + 1) & stash.mask) {
    const uint64_t held = stash.held(s);
    if (held == h + 1) return true;
    if (held == 0) return false;
  }
}
