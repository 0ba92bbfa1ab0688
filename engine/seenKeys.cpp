// The seen set's keys: their mixing, and their insert and lookup in the
// tables and the stash, through the same pieces as the search of
// every instruction-set path (seenLine.h).
#include "engine/seenLine.h"
#include "engine/seenSet.h"

uint64_t seenSet::mix(uint64_t key) { return mixKey(key); }

const seenPart* seenSet::parts() const {
  settled();
  return parts_;
}

seenSet::searchView seenSet::forSearch() {
  settled();
  return {parts_, searchStash()};
}

seenSet::stashView seenSet::searchStash() const {
  return options_.stashFilter ? stash_.slots() : seenStash::unfiltered(stash_.slots());
}

bool seenSet::insert(uint64_t key) {
  settled();
  struct own {
    seenSet& set;
    void makeRoom(int i) { set.makeRoom(i); }
    bool stashInsert(int i, uint64_t h) { return set.stashInsert(i, h); }
  } me{*this};
  return insertMixed<plainLines>(parts_, mixKey(key), me);
}
