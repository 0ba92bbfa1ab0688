#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/seenGrowth.h"
#include "engine/seenMemory.h"
#include "engine/seenStash.h"

// One of the seen set's 32 tables, in one of two layouts of 64-byte lines:
// - wide: 16 four-byte slots a line holding the stored bits v, probing on to
//   the next line when one is full;
// - compact (big tables): 32 sixteen-bit slots a line holding the low 16 bits
//   of v, v's home line giving the others; a key whose home line is full, or
//   whose low 16 bits are 0, goes to the table's stash instead.
// Either way a line is filled from the front and 0 marks a free slot.
struct seenPart {
  // The line of every table without memory of its own: empty and never
  // written (a table grows before it records anything), so that a lookup needs
  // no test for a missing table.
  alignas(64) static uint32_t noLines[16];

  uint32_t* lines = noLines; // lineMask + 1 lines, 64-byte aligned
  uint32_t lineMask = 0;
  int shift = 32;            // the home line of stored bits v is v >> shift, v taken as 64 bits
  uint32_t used = 0;         // keys recorded (in the stash, and aside while it is rebuilt, too)
  uint32_t limit = 0;        // recording more needs the table to grow first (0 while it is rebuilt)
  bool hasZero = false;      // the one key whose stored bits are 0
  bool compact = false;
  size_t mapped = 0;         // bytes mapped from `lines` on
  seenStash::view stash;     // its stash's slots and filter
};

// The splits already judged for the present roll history, as a set of 37-bit
// masks. A key is mixed by a bijection on 37 bits; the top 5 bits choose one of
// 32 tables and the other 32 bits are what that table stores.
//
// The set is bounded: once a table has reached its share of the bound and is
// full, new keys are no longer recorded (insert still reports them as new).
// The same holds when the system refuses a table memory: the set goes on
// without recording, it never throws.
//
// Tables grow ahead of need on a helper thread, which builds a table anew
// beside the old one while the search goes on: the table is frozen (its lines
// and stash only read), the keys recorded for it meanwhile wait in a small
// log, and the caller puts the new table in place, with the log, at its next
// tend() or insert into that table. The thread touches the set itself only
// while no caller is in it. Without a thread to be had, the caller grows the
// tables itself, when they are needed.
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
    // For tests: growth on the helper thread from now on stops at its
    // stopGrowthAtCheck-th check for a stop (counted from 0), as if clear()
    // had come just then, and not before (-1: when clear() comes).
    long stopGrowthAtCheck = -1;
    // For tests: run on the helper thread before it builds each table (a
    // test holds it there to search while tables are frozen).
    std::function<void()> beforeBuild;
  };
  // (A copy of a set takes its options.)
  void setOptions(const options& o);

  static constexpr size_t kAhead = size_t{4} << 20;

  // A set bounded by defaultBound(), taken again whenever its tables are to
  // grow: the room under the limits changes as the rest of the program takes memory.
  seenSet();
  // A set of a fixed bound. `ahead`: the inserts expected between two
  // searches at first (see ahead()).
  explicit seenSet(size_t boundBytes, size_t ahead = kAhead);
  seenSet(const seenSet& other); // throws std::bad_alloc when there is no memory for the copy
  seenSet& operator=(const seenSet& other);
  ~seenSet();

  // Adds `key` (bits 0..36 only); false when it was there already. Past the
  // bound a new key is reported (true) but not recorded.
  // (Whether it holds a key is for tests alone: tests/seenContains.h.)
  bool insert(uint64_t key);

  // Entries recorded, and of them those in the stashes. (These and the other
  // accessors below wait for growth under way, so that they say where it ends.)
  size_t size() const;
  size_t stashed() const;

  // Grows the tables now, so that `more` further inserts are unlikely to need
  // any growth, and waits for it.
  void reserve(size_t more);
  // The growth for ahead() inserts, with up to eight well-filled big tables
  // early (so that the 32 tables of a large set double over several searches,
  // not all in one), handed to the helper thread; without a thread to be had,
  // the growth waits for need. Returns at once.
  void growAhead();

  // Inserts the search expects between two growths: twice the most a search
  // has judged, at least what the constructor was given.
  size_t ahead() const { return ahead_; }
  void sawSearch(size_t judged) {
    if (2 * judged > ahead_) ahead_ = 2 * judged;
  }

  // Empties the set and gives back the memory beyond what an empty set
  // takes. Growth under way is abandoned.
  void clear();

  // Why a helper thread of the set could not be started (an errno value),
  // once: 0 after that, or when none failed. Its work was done without it.
  int threadRefused();

  // Memory the tables and the stashes hold, and the bound.
  size_t bytes() const;
  size_t bound() const;

  // What a search reads of the set: the tables, each with its stash's view.
  struct searchView {
    seenPart* parts;
  };
  // For tests and the benchmark: the set once growth under way has ended.
  // Valid until the set is next used.
  searchView forSearch();

  // A search's use of the set, between beginSearch() and endSearch(), which
  // the search's own thread calls: growth goes on beside it and nothing waits
  // for it. beginSearch hands the thread the growth that `ahead()` inserts
  // need (without a thread, does it); endSearch notes the candidates judged
  // and hands on the growth for the time after the search (growAhead()).
  searchView beginSearch();
  void endSearch(size_t judged);
  // For the search paths (see insertMixed in seenLine.h), each with a view
  // that stays valid: a table at its limit gets room, or is being rebuilt and
  // takes the key aside (true: insertAside then inserts it); the stash's
  // insert for mixed key h of compact table i. Out of line, as all that the
  // paths call: see seenLine.h.
  bool atLimit(int i);
  bool insertAside(int i, uint64_t h);
  bool stashInsert(int i, uint64_t h);
  // Whether the helper thread has something for the search's thread to do (a
  // table to put in place or to freeze), and doing it: a search asks between
  // its bursts.
  bool tendDue() const { return due_.load(std::memory_order_relaxed) != 0; }
  void tend();
  // How many tables have been put in place: when it changes (in a call
  // above), what a search kept of a table's lines, to read them, is out of date.
  uint32_t placements() const { return placements_; }

  // The tables, for tests, once growth under way has ended.
  const seenPart* parts() const;

  // The key mixing, a bijection on 37 bits (mixKey in seenLine.h).
  static uint64_t mix(uint64_t key);

private:
  // A table to rebuild: its lines (its present count when only the stash is
  // rebuilt), their layout, and keys its stash takes before it must grow.
  struct job {
    uint32_t lines = 0;
    bool compact = false;
    size_t stashRoom = 0;
    double urgency = 0; // the fullest first
  };
  // The keys recorded for a frozen table, in open addressing (h + 1; 0: free).
  struct keyLog {
    std::vector<uint64_t> slots;
    size_t used = 0;
  };
  // A frozen table's state: the table as it was frozen (lines and stash
  // only read from then on), what was built from it, and its keys aside.
  struct rebuild {
    seenPart from;
    seenPart built;
    seenStash builtStash;
    bool ok = false;
    keyLog log;
  };
  struct region {
    char* at;
    size_t bytes;
  };
  // The caller's hold on the set (see holding in seenSet.cpp): while it is
  // in the set, the thread leaves it alone.
  class holding;

  void setBound(size_t boundBytes);
  uint32_t largest() const { return compactMax_ ? compactMax_ : wideMax_; }
  uint32_t linesFor(size_t entries) const;
  job jobFor(int i, size_t more, bool idle) const;
  void plan(size_t more, bool idle);
  void queue(int i, const job& j);
  bool startGrowth();
  void growthRun();
  void growNow();
  bool build(int i, rebuild& r, bool inThread, char* faulted);
  bool firstLines(int i, uint32_t lines);
  void freeze(int i);
  void putInPlace(int i);
  void finishTable(int i);
  void serve();
  void waitForGrowth() const;
  size_t heldBytes() const;
  void viewStash(int i);
  void release();
  void dropAside();
  bool insertHere(uint64_t h);

  seenPart parts_[kParts];
  seenStash stash_[kParts];
  job want_[kParts];                       // of each table queued or being rebuilt
  std::unique_ptr<rebuild> aside_[kParts]; // of each frozen table
  options options_;
  mapRules rules_; // options_'s hugePages and what is left of mapsAllowed

  uint32_t wideMax_ = 0, compactMax_ = 0; // most lines of a table in each layout (0: none compact)
  size_t ahead_ = 0;
  // Each stash's size when growth was last planned, and twice the most keys
  // inserts put there between two plans.
  size_t stashNoted_[kParts] = {}, stashAhead_[kParts] = {};
  bool followLimits_ = false;
  bool threadless_ = false; // the helper thread could not be had: growth when needed
  uint32_t cannotGrow_ = 0; // tables whose growth failed in this search
  uint32_t placements_ = 0; // (the caller's: see placements())

  // Between the caller and the growth thread, under m_:
  mutable std::mutex m_;
  mutable std::condition_variable changed_;
  bool held_ = false;    // a caller is in the set
  bool running_ = false; // the thread is at work on queued_
  uint32_t queued_ = 0, frozen_ = 0, building_ = 0, toFreeze_ = 0, toPlace_ = 0;
  std::atomic<uint32_t> due_{0}; // toFreeze_ | toPlace_
  std::vector<region> toUnmap_;  // old tables and stashes, for the thread to give back
  std::vector<region> toFault_;  // new tables, for the thread to fault in

  mutable helperThread growth_;
  // Gives the old pages back after clear(); joined by the next clear() and the destructor.
  helperThread unmapping_;
};

// The caller's hold on the set for one call: the thread, which touches the
// set only while no caller is in it, asks and waits meanwhile; what it asked
// is done at either end.
class seenSet::holding {
public:
  explicit holding(const seenSet& s) : s_(const_cast<seenSet&>(s)) {
    std::lock_guard<std::mutex> lock(s_.m_);
    s_.serve();
    s_.held_ = true;
  }
  ~holding();
  holding(const holding&) = delete;
  holding& operator=(const holding&) = delete;

private:
  seenSet& s_;
};
