// The seen set's keys: their mixing, and their insert and lookup in the
// tables and the stash, through the same pieces as the search of
// every instruction-set path (seenLine.h).
#include "engine/seenLine.h"
#include "engine/seenSet.h"

uint64_t seenSet::mix(uint64_t key) { return mixKey(key); }

const seenPart* seenSet::parts() const {
  waitForGrowth();
  return parts_;
}

seenSet::searchView seenSet::forSearch() {
  waitForGrowth();
  return {parts_};
}

bool seenSet::insert(uint64_t key) {
  holding h(*this);
  return insertHere(mixKey(key));
}

bool seenSet::insertHere(uint64_t h) {
  struct own {
    seenSet& set;
    bool atLimit(int i) { return set.atLimit(i); }
    bool insertAside(int i, uint64_t k) { return set.insertAside(i, k); }
    bool stashInsert(int i, uint64_t k) { return set.stashInsert(i, k); }
  } me{*this};
  return insertMixed<plainLines>(parts_, h, me);
}
