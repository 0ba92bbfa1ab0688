#pragma once
// A stash of the seen set: the exact keys that a compact table's lines cannot
// hold, in open addressing, one for each table. A slot is five bytes, holding h + 1 for a mixed
// key h of 37 bits (0 marks a free slot): at the set's bound the stashes have
// 16 M slots, and eight bytes a slot would take 48 MiB more for nothing.
//
// Behind the slots, two bits a slot of a filter: a key whose bit is clear is
// not in the stash. Once a table records no more, a search asks for the stash
// slot of its candidates only where that filter (4 MiB at the bound, asked
// for a burst ahead) lets them through, about a fifth of them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace {
// The slot where a search for mixed key h starts. Internal linkage, like the
// set's other pieces that every instruction-set path inlines.
inline size_t stashSlot(uint64_t h, size_t mask) {
  return static_cast<size_t>((h * 0x9e3779b97f4a7c15ull) >> 20) & mask;
}
// The filter bit of mixed key h, of 2^(64 - shift): by another multiplier than
// the slot's, whose top bits would follow the slot.
inline uint64_t stashBit(uint64_t h, int shift) { return (h * 0xc2b2ae3d27d4eb4full) >> shift; }
} // namespace

struct mapRules;

class seenStash {
public:
  // Maps its memory by `rules` (its set's); a stash made without them is
  // given them (useRules) before it holds anything.
  explicit seenStash(mapRules& rules) : rules_(&rules) {}
  seenStash() = default;
  void useRules(mapRules& rules) { rules_ = &rules; }
  seenStash(const seenStash&) = delete;
  seenStash& operator=(const seenStash&) = delete;
  ~seenStash() { release(); }

  static constexpr size_t kSlotBytes = 5;

  // The slots and the filter, valid until the stash next grows.
  struct view {
    const unsigned char* slots; // kSlotBytes a slot; nullptr: no stash yet
    size_t mask;                // slots less 1
    const uint64_t* bits;       // the filter (with no stash, one word of none)
    int shift;
    // Where the stash would hold mixed key h first (for prefetching).
    const void* at(uint64_t h) const { return slots + stashSlot(h, mask) * kSlotBytes; }
    // What slot s holds: a key plus 1, or 0.
    uint64_t held(size_t s) const { return load(slots, s); }
    // False: mixed key h is not in the stash.
    bool mayHold(uint64_t h) const {
      const uint64_t b = stashBit(h, shift);
      return (bits[b >> 6] >> (b & 63)) & 1u;
    }
  };
  view slots() const;
  // The same view with a filter that lets every key through (what the
  // benchmark compares the filter with).
  static view unfiltered(view v);

  bool find(uint64_t h) const;
  // Records h, not there yet; false when there is no memory to make room.
  bool add(uint64_t h);
  // Room for `entries` keys, kept at most two thirds full. `populateNow`:
  // fault a new region in at once; stopped() is asked while growing, and a
  // stop gives up the growth. False when stopped or refused memory.
  bool room(size_t entries, bool populateNow, const std::function<bool()>& stopped);

  // f(h) for every key h it holds.
  template <class F>
  void each(F f) const {
    for (size_t s = 0; slots_ && s <= mask_; ++s)
      if (const uint64_t held = load(slots_, s)) f(held - 1);
  }

  size_t size() const { return used_; }
  size_t slotCount() const { return slots_ ? mask_ + 1 : 0; }
  size_t bytes() const { return slots_ ? bytesFor(mask_ + 1) : 0; }
  // A copy of `other`'s keys in place of these; false (this stash emptied)
  // without the memory for it.
  bool copyOf(const seenStash& other);
  void swap(seenStash& other);
  // Hands the memory over to the caller, which unmaps [at, at + bytes); the
  // stash is empty after it.
  struct region {
    char* at;
    size_t bytes;
  };
  region takeRegion();
  void release();

private:
  // A slot is read and written as the eight bytes from its start (the region
  // has the three more that the last slot needs); the same on either byte order.
  static constexpr uint64_t kHeld = (uint64_t{1} << (8 * kSlotBytes)) - 1;
  static uint64_t load(const unsigned char* slots, size_t s) {
    uint64_t x;
    std::memcpy(&x, slots + s * kSlotBytes, sizeof x);
    return x & kHeld;
  }
  static void store(unsigned char* slots, size_t s, uint64_t held) {
    uint64_t x;
    std::memcpy(&x, slots + s * kSlotBytes, sizeof x);
    x = (x & ~kHeld) | held;
    std::memcpy(slots + s * kSlotBytes, &x, sizeof x);
  }
  // The slots, then the filter from the next 64-byte boundary.
  static size_t slotBytes(size_t slots) { return (slots * kSlotBytes + sizeof(uint64_t) - kSlotBytes + 63) & ~size_t{63}; }
  static size_t bytesFor(size_t slots) { return slotBytes(slots) + slots / 4; }
  static uint64_t* bitsOf(unsigned char* slots, size_t count) { return reinterpret_cast<uint64_t*>(slots + slotBytes(count)); }
  static int shiftFor(size_t slots) { return __builtin_clzll(slots); } // of 2 * slots bits (slots: a power of two)
  static void mark(unsigned char* slots, size_t count, uint64_t h) {
    const uint64_t b = stashBit(h, shiftFor(count));
    bitsOf(slots, count)[b >> 6] |= uint64_t{1} << (b & 63);
  }

  mapRules* rules_ = nullptr;
  unsigned char* slots_ = nullptr;
  size_t mask_ = 0, used_ = 0;
};
