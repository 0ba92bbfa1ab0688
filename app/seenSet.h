#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The splits already judged for the present roll history, as a set of 37-bit
// masks. A key is mixed by a bijection on 37 bits; the top 5 bits choose one of
// 32 open-addressing tables and the other 32 bits are what that table stores,
// so an entry costs one 4-byte slot (0 marks a free slot; the one key whose
// stored bits are 0 has a flag of its own).
class seenSet {
public:
  seenSet();

  // Adds `key` (bits 0..36 only); false when it was there already.
  bool insert(uint64_t key) {
    const uint64_t h = mix(key);
    part& p = parts_[h >> 32];
    const uint32_t v = static_cast<uint32_t>(h);
    if (v == 0) {
      if (p.hasZero) return false;
      p.hasZero = true;
      ++size_;
      return true;
    }
    if (p.used >= p.limit) grow(p);
    const uint32_t mask = static_cast<uint32_t>(p.slots.size()) - 1;
    uint32_t* slots = p.slots.data();
    for (uint32_t i = slot(v, p.shift);; i = (i + 1) & mask) {
      const uint32_t s = slots[i];
      if (s == v) return false;
      if (s == 0) {
        slots[i] = v;
        ++p.used;
        ++size_;
        return true;
      }
    }
  }

  bool contains(uint64_t key) const;

  // Starts fetching the memory that insert(key) will look at. Always inlined:
  // as an ordinary call, GCC 12 finds it free of side effects and drops it.
  __attribute__((always_inline)) void prefetch(uint64_t key) const {
    const uint64_t h = mix(key);
    const part& p = parts_[h >> 32];
    __builtin_prefetch(p.slots.data() + slot(static_cast<uint32_t>(h), p.shift));
  }

  // The key mixing, a bijection on 37 bits (that is what lets a table keep only
  // 32 of them), and its inverse.
  static uint64_t mix(uint64_t key) {
    // Odd multipliers and right xor-shifts are each invertible modulo 2^37.
    uint64_t x = key & kKeyMask;
    x ^= x >> 18;
    x = (x * kMul1) & kKeyMask;
    x ^= x >> 17;
    x = (x * kMul2) & kKeyMask;
    x ^= x >> 19;
    return x;
  }
  static uint64_t unmix(uint64_t h);
  size_t size() const { return size_; }

  // Empties the set. The slots are kept (zeroed), so the next search does not
  // pay again for touching fresh memory.
  void clear();

  // Memory held, for the benchmark's bytes-per-entry figure.
  size_t bytes() const;

private:
  static constexpr uint64_t kKeyMask = (uint64_t{1} << 37) - 1;
  static constexpr uint64_t kMul1 = 0x9e3779b97f4a7c15ull, kMul2 = 0xbf58476d1ce4e5b9ull;

  struct part {
    std::vector<uint32_t> slots; // a power of two
    uint32_t used = 0;           // occupied slots
    uint32_t limit = 0;          // grow beyond this many
    int shift = 0;               // 32 - log2(slots.size())
    bool hasZero = false;
  };

  static uint32_t slot(uint32_t v, int shift) { return (v * 0x9e3779b1u) >> shift; }
  static void place(part& p, uint32_t v);
  void grow(part& p);

  part parts_[32];
  size_t size_ = 0;
};
