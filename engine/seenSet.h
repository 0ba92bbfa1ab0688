#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/seenGrowth.h"
#include "engine/seenMemory.h"
#include "engine/seenStash.h"

// One of the seen set's 32 tables, in one of two layouts of 64-byte lines:
// - wide: 16 four-byte slots a line holding the stored bits v, probing on to
//   the next line when one is full;
// - compact (big tables): 32 sixteen-bit slots a line holding the low 16 bits
//   of v, v's home line giving the others; a key whose home line is full, or
//   whose low 16 bits are 0, goes to the set's stash instead.
// Either way a line is filled from the front and 0 marks a free slot.
struct seenPart {
  // The line of every table without memory of its own: empty and never
  // written (a table grows before it records anything), so that a lookup needs
  // no test for a missing table.
  alignas(64) static uint32_t noLines[16];

  uint32_t* lines = noLines; // lineMask + 1 lines, 64-byte aligned
  uint32_t lineMask = 0;
  int shift = 32;            // the home line of stored bits v is v >> shift, v taken as 64 bits
  uint32_t used = 0;         // keys recorded (in the stash too)
  uint32_t limit = 0;        // recording more needs the table to grow first
  bool hasZero = false;      // the one key whose stored bits are 0
  bool compact = false;
  size_t mapped = 0;         // bytes mapped from `lines` on (a compact table's room to double in place)
};

// The splits already judged for the present roll history, as a set of 37-bit
// masks. A key is mixed by a bijection on 37 bits; the top 5 bits choose one of
// 32 tables and the other 32 bits are what that table stores.
//
// The set is bounded: once a table has reached its share of the bound and is
// full, new keys are no longer recorded (insert still reports them as new).
// The same holds when the system refuses a table memory: the set goes on
// without recording, it never throws. Tables grow ahead of need, in reserve()
// or on a helper thread started by growAhead() in the idle time after a
// search, and clear() gives the memory back.
//
// Growth on the helper thread: every member waits for it to end (clear(),
// assignment and the destructor stop it first), except ahead() and
// sawSearch(), which only touch what the thread never reads.
//
// The code is in files by job: seenSet.cpp (the set's interface), seenKeys.cpp
// (its keys' insert and lookup), seenTables.cpp (the tables and their growth),
// seenStash.cpp, seenMemory.cpp (mapping and huge pages),
// seenGrowth.cpp (the helper threads); seenLine.h holds the key mixing,
// lookup and insert that the search paths share.
class seenSet {
public:
  static constexpr int kSlotsPerLine = 16;      // wide layout
  static constexpr int kRemaindersPerLine = 32; // compact layout
  static constexpr int kParts = 32;
  // Tables of this many lines and more are compact: the home line then gives
  // at least the 16 bits of v that a slot does not keep.
  static constexpr uint32_t kCompactLines = uint32_t{1} << 16;

  // Bytes the tables may take now: 1 GiB, at most an eighth of physical memory
  // and of the room under the process's limits (see memoryLimits.h).
  static size_t defaultBound();

  // What the benchmark compares and what tests make happen, given to one set.
  struct options {
    bool hugePages = true;  // tables and the stash mapped from now on ask for huge pages once big
    bool stashFilter = true; // a search asks the stash's filter before its slots
    long mapsAllowed = -1;  // for tests: memory maps from now on fail once this many more have succeeded (-1: never)
    // For tests: growth started by growAhead() from now on stops at its
    // stopGrowthAtCheck-th check for a stop (counted from 0), as if clear()
    // had come just then, and not before (-1: when clear() comes).
    long stopGrowthAtCheck = -1;
  };
  // (A copy of a set takes its options.)
  void setOptions(const options& o);

  static constexpr size_t kAhead = size_t{4} << 20;

  // A set bounded by defaultBound(), taken again whenever its tables are to
  // grow: the room under the limits changes as the rest of the program takes memory.
  seenSet();
  // A set of a fixed bound. `ahead`: the inserts expected between two
  // reserve() calls at first (see ahead()).
  explicit seenSet(size_t boundBytes, size_t ahead = kAhead);
  seenSet(const seenSet& other); // throws std::bad_alloc when there is no memory for the copy
  seenSet& operator=(const seenSet& other);
  ~seenSet();

  // Adds `key` (bits 0..36 only); false when it was there already. Past the
  // bound a new key is reported (true) but not recorded.
  // (Whether it holds a key is for tests alone: tests/seenContains.h.)
  bool insert(uint64_t key);

  // Entries recorded, and of them those in the stash.
  size_t size() const;
  size_t stashed() const;

  // Grows the tables now, so that `more` further inserts are unlikely to need
  // any growth; also grows up to four well-filled big tables early, so that
  // the 32 tables of a large set double over several calls, not all in one.
  void reserve(size_t more);
  // The same for reserve(ahead()) on a helper thread, from now until the set
  // is next used, with as many early doublings as about 200 ms allow. Without
  // a thread to be had, the next reserve() does the work.
  void growAhead();

  // Inserts the search expects between two reserve() calls: twice the most a
  // search has judged, at least what the constructor was given. (Neither
  // waits for growth: growAhead() hands its thread a copy.)
  size_t ahead() const { return ahead_; }
  void sawSearch(size_t judged) {
    if (2 * judged > ahead_) ahead_ = 2 * judged;
  }

  // Empties the set and gives back the memory beyond what reserve(ahead())
  // would take for an empty set. Growth under way is abandoned.
  void clear();

  // Why a helper thread of the set could not be started (an errno value),
  // once: 0 after that, or when none failed. Its work was done without it.
  int threadRefused();

  // Memory the tables and the stash hold, and the bound.
  size_t bytes() const;
  size_t bound() const;

  // The stash's slots and filter (see seenStash).
  using stashView = seenStash::view;

  // What the search paths read of the set, in one: the tables and the stash.
  // Valid until the set is next used, but for the two calls below (which a
  // search makes while it runs).
  struct searchView {
    seenPart* parts;
    stashView stash;
  };
  searchView forSearch();
  // Growth of table i when it is at its limit (false when the bound or the
  // system forbids it); the stash's insert for the key h (mixed) of compact
  // table i (see insertMixed in seenLine.h). Either may move the stash: each
  // brings v's up to date. Out of line, as all that the paths call: see
  // seenLine.h.
  bool makeRoom(int i, searchView& v);
  bool stashInsert(int i, uint64_t h, searchView& v);

  // The tables, for tests.
  const seenPart* parts() const;

  // The key mixing, a bijection on 37 bits (mixKey in seenLine.h).
  static uint64_t mix(uint64_t key);

private:

  void setBound(size_t boundBytes);
  uint32_t largest() const { return compactMax_ ? compactMax_ : wideMax_; }
  uint32_t linesFor(size_t entries) const;
  bool resize(int i, uint32_t lines, bool populateNow);
  bool toCompact(int i, uint32_t lines, bool populateNow);
  template <class Place>
  bool moveWide(int i, size_t room, uint32_t lines, bool compact, bool populateNow, Place place);
  bool doubleCompact(int i, bool populateNow);
  bool growthDue(size_t more, bool idle) const;
  void grow(size_t more, bool idle);
  size_t heldBytes() const;
  bool makeRoom(int i);
  bool stashInsert(int i, uint64_t h);
  stashView searchStash() const;
  size_t stashShareOf(size_t more) const;
  void noteStashed();
  void restash();
  void unstash(int i);
  void release();
  // Waits for growth on the helper thread: the first thing every member
  // but ahead() and sawSearch() does.
  void settled() const { growth_.finish(); }
  bool stopped() const { return growth_.stopped(); }

  seenPart parts_[kParts];
  options options_;
  mapRules rules_; // options_'s hugePages and what is left of mapsAllowed

  uint32_t wideMax_ = 0, compactMax_ = 0; // most lines of a table in each layout (0: none compact)
  size_t ahead_ = 0;
  // The stash's size when growth last ended, and twice the most keys inserts
  // put there between two growths (see stashShareOf).
  size_t stashNoted_ = 0, stashAhead_ = 0;
  bool followLimits_ = false;

  seenStash stash_;
  mutable helperThread growth_;
  // Gives the old pages back after clear(); joined by the next clear() and the destructor.
  helperThread unmapping_;
};
