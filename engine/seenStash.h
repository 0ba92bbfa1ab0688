#pragma once
// The seen set's stash: the exact keys (h + 1, 0 marking a free slot) that a
// compact table's lines cannot hold, in open addressing.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace {
// The slot where a search for mixed key h starts. Internal linkage, like the
// set's other pieces that every instruction-set path inlines.
inline size_t stashSlot(uint64_t h, size_t mask) {
  return static_cast<size_t>((h * 0x9e3779b97f4a7c15ull) >> 20) & mask;
}
} // namespace

class seenStash {
public:
  seenStash() = default;
  seenStash(const seenStash&) = delete;
  seenStash& operator=(const seenStash&) = delete;
  ~seenStash() { release(); }

  // Where the stash would hold mixed key h: slots[stashSlot(h, mask)] first;
  // valid until the stash next grows.
  struct view {
    const uint64_t* slots;
    size_t mask;
  };
  view slots() const { return {slots_, mask_}; }

  bool find(uint64_t h) const;
  // Records h, not there yet; false when there is no memory to make room.
  bool add(uint64_t h);
  // Room for `entries` keys, kept at most two thirds full. `populateNow`:
  // fault a new region in at once; stopped() is asked while growing, and a
  // stop gives up the growth. False when stopped or refused memory.
  bool room(size_t entries, bool populateNow, const std::function<bool()>& stopped);
  // Takes out every key h for which leave(h) says so, each by a backward
  // shift so that no other key's probe is cut short; gives up when stopped()
  // says so (asked every 64 K slots). (Used by the set's own stash code only.)
  template <class Leave, class Stop>
  void erase(Leave leave, Stop stopped);

  size_t size() const { return used_; }
  size_t bytes() const { return slots_ ? (mask_ + 1) * sizeof(uint64_t) : 0; }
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
  uint64_t* slots_ = nullptr;
  size_t mask_ = 0, used_ = 0;
};

template <class Leave, class Stop>
void seenStash::erase(Leave leave, Stop stopped) {
  for (size_t x = 0; slots_ && x <= mask_;) {
    if ((x & 0xffff) == 0 && stopped()) return;
    if (slots_[x] == 0 || !leave(slots_[x] - 1)) {
      ++x;
      continue;
    }
    size_t hole = x;
    for (size_t j = (x + 1) & mask_; slots_[j] != 0; j = (j + 1) & mask_) {
      const size_t home = stashSlot(slots_[j] - 1, mask_);
      // slots_[j] may fill the hole when its home is not cyclically in (hole, j].
      if (((j - home) & mask_) >= ((j - hole) & mask_)) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole] = 0;
    --used_;
    // Slot x now holds another key (or none): look at it again.
  }
}
