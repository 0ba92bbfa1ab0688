#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/clock.h"
#include "engine/random.h"
#include "engine/rollWindow.h"

class seenSet;
struct seenPart;

// The search's time box: candidates are drawn while at most kSearchMs have
// passed (until the first pass, however long), and past kFallbackMs the first
// candidate judged is taken whatever its walk.
constexpr long long kSearchMs = 180, kFallbackMs = 800;

// The last 24 results, oldest first. REQUIRES: rolls.size() >= 24.
rollWindow lastRolls(const std::vector<int>& rolls);

// What seek does for a history of `rolls` results and `betCount` bets.
enum class seekPlan { stop, refreshOnly, search };
seekPlan planSeek(size_t rolls, size_t betCount);

// Mask of the numbers in `bets` (bit n = number n).
uint64_t betMask(const std::vector<int>& bets);

// A random 18-number set: rng() % 37 until 18 different numbers are set. (The
// program's rng is randx_, so its draws are randx() % 37.)
inline uint64_t drawSet(mtBatch& rng) {
  uint64_t set = 0;
  int count = 0;
  while (count < 18) {
    const uint64_t bit = uint64_t{1} << (rng() % 37u);
    count += (set & bit) == 0;
    set |= bit;
  }
  return set;
}

// Hit sequence of `set` over `rolls`: bit i set when rolls[i] is in the set.
uint32_t hitBits(const rollWindow& rolls, uint64_t set);
std::vector<bool> hitSequence(const rollWindow& rolls, uint64_t set);

// Which split counters a candidate with hit sequence `hits` offers when `u`
// numbers are bet on: bit 0 for element 0 (outside), bit 1 for element 1 (inside).
int judgeHits(uint32_t hits, int u);

struct splitChoice {
  uint64_t cnj = 0;        // the chosen 18-number set
  int countg[2] = {0, 0};  // bets outside / inside it
  long long judged = 0;    // candidates judged (each added to the seen set)
};

// The timed search for a split of `bets` (at least two) judged on `rolls`.
// Reads `clock` at the start (then calls afterStart), at every pass and after
// every judgement; draws from `rng` (the program's search passes randx_, the
// stream randx() reads); adds every judged candidate to `seen`
// (which records it while under its bound).
// The seen set's tables grow ahead of need on its helper thread, beside the
// search and after it; the search waits for none of it.
// The work is done by the code of the instruction-set path in use (isaPath.h).
splitChoice searchSplit(const rollWindow& rolls, const std::vector<int>& bets, seenSet& seen,
                        mtBatch& rng, msClock& clock,
                        const std::function<void()>& afterStart = {});

// What searchSplit hands to a path's search, which reads the stream from
// `source`'s buffer, records judged candidates in `seen`'s tables and fills `best`.
struct searchArgs {
  const int* rolls; // the roll window, 24 results
  uint64_t betMask;
  int u;            // bets
  seenSet* seen;
  seenPart* parts;  // its tables, valid through the search
  mtBatch* source;
  msClock* clock;
  long long start;  // the clock's first reading
};
