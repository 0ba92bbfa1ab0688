#pragma once
#include <cstddef>
#include <cstdint>

// One of the seen set's 32 tables: lines of 16 four-byte slots (one cache line
// each), filled from the front; 0 marks a free slot.
struct seenPart {
  // The line of every table without memory of its own: empty and never
  // written (a table grows before it records anything), so that a lookup needs
  // no test for a missing table.
  alignas(64) static uint32_t noLines[16];

  uint32_t* lines = noLines; // lineMask + 1 lines of 16 slots, 64-byte aligned
  uint32_t lineMask = 0;
  int shift = 32;            // the line of stored bits v is v >> shift, v taken as 64 bits
  uint32_t used = 0;         // occupied slots
  uint32_t limit = 0;        // recording more needs the table to grow first
  bool hasZero = false;      // the one key whose stored bits are 0
};

// The splits already judged for the present roll history, as a set of 37-bit
// masks. A key is mixed by a bijection on 37 bits; the top 5 bits choose one of
// 32 tables and the other 32 bits are what that table stores.
//
// The set is bounded: once a table has reached its share of the bound and is
// full, new keys are no longer recorded (insert still reports them as new).
// The same holds when the system refuses a table memory: the set goes on
// without recording, it never throws. Tables grow ahead of need in reserve(),
// outside the search's time box, and clear() gives the memory back.
class seenSet {
public:
  static constexpr int kSlotsPerLine = 16;
  static constexpr int kParts = 32;

  // Bytes the tables may take now: 1 GiB, at most an eighth of physical memory
  // and of the room under the process's limits (see memoryLimits.h).
  static size_t defaultBound();

  // Whether tables mapped from now on ask for huge pages once they are big
  // (on by default; the benchmark compares).
  static void askHugePages(bool on);

  // For tests: memory maps asked for from now on fail once `maps` more have
  // succeeded (-1: never).
  static void refuseMapsAfter(long maps);

  static constexpr size_t kAhead = size_t{4} << 20;

  // A set bounded by defaultBound(), taken again at every reserve(): the room
  // under the limits changes as the rest of the program takes memory.
  seenSet();
  // A set of a fixed bound. `ahead`: the inserts expected between two
  // reserve() calls at first (see ahead()).
  explicit seenSet(size_t boundBytes, size_t ahead = kAhead);
  seenSet(const seenSet& other); // throws std::bad_alloc when there is no memory for the copy
  seenSet& operator=(const seenSet& other);
  ~seenSet();

  // Adds `key` (bits 0..36 only); false when it was there already. Past the
  // bound a new key is reported (true) but not recorded.
  bool insert(uint64_t key);
  bool contains(uint64_t key) const;

  // Entries recorded.
  size_t size() const;

  // Grows the tables now, so that `more` further inserts are unlikely to need
  // any growth; also grows up to four well-filled big tables early, so that
  // the 32 tables of a large set double over several calls, not all in one.
  void reserve(size_t more);

  // Inserts the search expects between two reserve() calls: twice the most a
  // search has judged, at least what the constructor was given.
  size_t ahead() const { return ahead_; }
  void sawSearch(size_t judged);

  // Empties the set and gives back the memory beyond what reserve(ahead())
  // would take for an empty set.
  void clear();

  // Memory the tables hold, and the bound.
  size_t bytes() const;
  size_t bound() const { return maxLines_ * size_t{64} * kParts; }

  // For the search paths: the tables, and growth of table i when it is at its
  // limit (false when the bound or the system forbids it).
  seenPart* parts() { return parts_; }
  bool makeRoom(int i);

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

private:
  static constexpr uint64_t kKeyMask = (uint64_t{1} << 37) - 1;
  static constexpr uint64_t kMul1 = 0x9e3779b97f4a7c15ull, kMul2 = 0xbf58476d1ce4e5b9ull;

  bool resize(seenPart& p, uint32_t lines, bool populate);
  uint32_t linesFor(size_t entries) const;
  static uint32_t maxLinesFor(size_t boundBytes);
  void release();

  seenPart parts_[kParts];
  uint32_t maxLines_;
  size_t ahead_;
  bool followLimits_ = false;
};
