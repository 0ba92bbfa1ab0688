/*
 * Keeps a set of keys by linear probing in one mapped region that holds the slots and their
 * filter. Growth builds a second region beside the first, places each key and its filter bit
 * again, and only then unmaps the old one. Adding goes through that growth check first, so free
 * slots always remain to end a probe.
 */
#include "engine/seenStash.h"

#include <sys/mman.h>

#include <cstring>
#include <utility>

#include "engine/seenMemory.h"

namespace {
// A power of two, as masks and filter shift require: 4096 slots give shift 51, so 8192 filter
// bits.
constexpr size_t kMinStash = 4096; // slots
// The filter of an empty stash, and one that lets every key through: a word
// each, found by any key at shift 63.
const uint64_t kNoKeys[1] = {0}, kAllKeys[1] = {~uint64_t{0}};
} // namespace

seenStash::view seenStash::slots() const {
  if (!slots_) return {nullptr, 0, kNoKeys, 63};
  return {slots_, mask_, bitsOf(slots_, mask_ + 1), shiftFor(mask_ + 1)};
}

seenStash::view seenStash::unfiltered(view v) {
  v.bits = kAllKeys;
  v.shift = 63;
  return v;
}

bool seenStash::find(uint64_t h) const {
  if (!slots_) return false;
  for (size_t s = stashSlot(h, mask_);; s = (s + 1) & mask_) {
    const uint64_t held = load(slots_, s);
    if (held == h + 1) return true;
    if (held == 0) return false;
  }
}

// At the bound that is 16 M slots (80 MiB) for its 8 M keys.
bool seenStash::room(size_t entries, bool populateNow, const std::function<bool()>& stopped) {
  // With 4096 slots, 2730 keys fit (8190 <= 8192) and 2731 double them. An empty stash has mask_
  // 0, so slots_ is tested too.
  if (3 * entries <= 2 * (mask_ + 1) && slots_) return true;
  size_t slots = kMinStash;
  while (2 * slots < 3 * entries) slots *= 2;
  const size_t bytes = bytesFor(slots);
  char* m = mapRegion(bytes, false, *rules_);
  if (!m) return false;
  if (populateNow && !populate(m, bytes, stopped)) {
    munmap(m, bytes);
    return false;
  }
  unsigned char* grown = reinterpret_cast<unsigned char*>(m);
  for (size_t s = 0; slots_ && s <= mask_; ++s) {
    // Giving up here loses nothing: the old region is still whole and in use.
    if ((s & 0xffff) == 0 && stopped()) {
      munmap(m, bytes);
      return false;
    }
    const uint64_t held = load(slots_, s);
    if (held == 0) continue;
    size_t t = stashSlot(held - 1, slots - 1);
    while (load(grown, t) != 0) t = (t + 1) & (slots - 1);
    store(grown, t, held);
    // Filter bits depend on the slot count, so they are set anew, not copied.
    mark(grown, slots, held - 1);
  }
  if (slots_) munmap(slots_, bytesFor(mask_ + 1));
  slots_ = grown;
  mask_ = slots - 1;
  return true;
}

bool seenStash::add(uint64_t h) {
  // Comes before the slot is computed, since growth changes mask_.
  if (!room(used_ + 1, false, [] { return false; })) return false;
  size_t s = stashSlot(h, mask_);
  while (load(slots_, s) != 0) s = (s + 1) & mask_;
  store(slots_, s, h + 1);
  mark(slots_, mask_ + 1, h);
  ++used_;
  return true;
}

bool seenStash::copyOf(const seenStash& other) {
  release();
  if (!other.slots_) return true;
  char* m = mapRegion(other.bytes(), false, *rules_);
  if (!m) return false;
  slots_ = reinterpret_cast<unsigned char*>(m);
  // The filter comes along and stays valid, the slot count being equal.
  std::memcpy(slots_, other.slots_, other.bytes());
  mask_ = other.mask_;
  used_ = other.used_;
  return true;
}

// rules_ stays with each stash.
void seenStash::swap(seenStash& other) {
  std::swap(slots_, other.slots_);
  std::swap(mask_, other.mask_);
  std::swap(used_, other.used_);
}

seenStash::region seenStash::takeRegion() {
  // bytes() reads slots_ and mask_, so it must run before they are cleared.
  const region r{reinterpret_cast<char*>(slots_), bytes()};
  slots_ = nullptr;
  mask_ = used_ = 0;
  return r;
}

void seenStash::release() {
  const region r = takeRegion();
  if (r.at) munmap(r.at, r.bytes);
}
