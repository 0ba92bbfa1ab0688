// The seen set's filter: once every table is as big as it may be, a bit for
// each key in front of the tables, built in the idle times after searches.
#include <sys/mman.h>

#include <chrono>

#include "engine/seenLine.h"
#include "engine/seenMemory.h"
#include "engine/seenSet.h"

// Once every table is as big as it may be: until then a table's growth would
// have to move its keys' bits along.
bool seenSet::filterDue() const {
  if (!compactMax_ || filtered_ > kParts || !options_.filter) return false;
  for (const seenPart& p : parts_)
    if (!p.compact || p.lineMask + 1 < compactMax_) return false;
  return true;
}

// Puts the keys of the tables and then the stash in the filter, for about
// msLeft ms; the next idle time goes on where this one stopped.
void seenSet::buildFilter(double msLeft) {
  const auto start = std::chrono::steady_clock::now();
  const auto stop = [&] {
    return stopped() || std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() > msLeft;
  };
  if (!filter_.words) {
    const size_t bytes = filterBytes();
    char* m = mapRegion(bytes, false, rules_);
    if (!m) return;
    if (!populate(m, bytes, [this] { return stopped(); })) {
      munmap(m, bytes);
      return;
    }
    filter_ = {reinterpret_cast<uint64_t*>(m), __builtin_clzll(bytes * 8) + 1, false};
    filterMapped_ = bytes;
    filtered_ = 0;
  }
  for (; filtered_ < kParts; ++filtered_) {
    const seenPart& p = parts_[filtered_];
    const uint64_t table = uint64_t(filtered_) << 32;
    if (p.hasZero) addToFilter(filter_, table);
    for (uint32_t line = 0; line <= p.lineMask; ++line) {
      if ((line & 0xffff) == 0 && stop()) return;
      // The home line gives v's top bits, the slot its low 16: they overlap
      // where the line has fewer than 16 bits' worth of lines below it.
      const uint16_t* slots = line16(p, line);
      for (int s = 0; s < kRemaindersPerLine && slots[s] != 0; ++s)
        addToFilter(filter_, table | uint64_t{line} << p.shift | slots[s]);
    }
  }
  const seenStash::view stash = stash_.slots();
  for (size_t s = 0; stash.slots && s <= stash.mask; ++s) {
    if ((s & 0xfffff) == 0 && stopped()) return;
    if (const uint64_t held = stash.held(s)) addToFilter(filter_, held - 1);
  }
  filtered_ = kParts + 1;
  filter_.complete = true;
}

void seenSet::dropFilter() {
  if (filter_.words) munmap(filter_.words, filterMapped_);
  filter_ = {nullptr, 64, false};
  filterMapped_ = 0;
  filtered_ = 0;
}
