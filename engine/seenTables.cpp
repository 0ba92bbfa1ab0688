#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>

#include "engine/memoryLimits.h"
#include "engine/seenLine.h"
#include "engine/seenMemory.h"
#include "engine/seenSet.h"

namespace {

constexpr uint32_t kMinLines = 64; // one 4 KB page
constexpr size_t kLineBytes = 64;
constexpr uint32_t kEarlyLines = 16384; // 1 MB: tables from this size grow early, a few at a time

// 9/10 of the slots. Wide: with 16 slots a line, probes still seldom go past
// the first line. Compact: about 3% of the keys then go to the stash. Either
// way the tables stay small, and what costs most is their size.
uint32_t limitFor(uint32_t lines, bool compact) {
  const uint32_t slots = lines * (compact ? seenSet::kRemaindersPerLine : seenSet::kSlotsPerLine);
  return slots - slots / 10;
}

int log2Of(uint32_t lines) { return 31 - __builtin_clz(lines); }

bool ownsLines(const seenPart& p) { return p.lines != seenPart::noLines; }

// Stored bits v into a wide table being filled, not there yet.
void placeWide(seenPart& p, uint32_t v) {
  for (uint32_t line = homeLine(p, v);; line = (line + 1) & p.lineMask) {
    uint32_t* slots = lineAt(p, line);
    for (int s = 0; s < seenSet::kSlotsPerLine; ++s)
      if (slots[s] == 0) {
        slots[s] = v;
        return;
      }
  }
}

uint32_t powerAtMost(size_t lines, uint32_t cap) {
  uint32_t p = kMinLines;
  while (p * size_t{2} <= lines && p < cap) p *= 2;
  return p;
}

// An empty table of `lines` lines in `mapped` bytes at m, for the keys of `from`.
seenPart tableIn(char* m, size_t mapped, uint32_t lines, bool compact, const seenPart& from) {
  seenPart t;
  t.lines = reinterpret_cast<uint32_t*>(m);
  t.mapped = mapped;
  t.lineMask = lines - 1;
  t.shift = 32 - log2Of(lines);
  t.used = from.used;
  t.limit = limitFor(lines, compact);
  t.hasZero = from.hasZero;
  t.compact = compact;
  return t;
}

} // namespace

// Wide tables may take the whole bound. Compact ones take half of it, the
// rest left for the stash (about a thirteenth when full); they are worth
// having only from kCompactLines on.
void seenSet::setBound(size_t boundBytes) {
  const size_t perPart = boundBytes / kParts / kLineBytes;
  wideMax_ = powerAtMost(perPart, uint32_t{1} << 26);
  const uint32_t compact = powerAtMost(perPart / 2, uint32_t{1} << 26);
  compactMax_ = perPart / 2 >= kCompactLines ? compact : 0;
}

size_t seenSet::bound() const {
  settled();
  return compactMax_ ? size_t{compactMax_} * kLineBytes * kParts * 2 : size_t{wideMax_} * kLineBytes * kParts;
}

// --- growth

bool seenSet::makeRoom(int i, searchView& v) {
  const bool made = makeRoom(i);
  v.stash = searchStash(); // a table that becomes compact moves keys to the stash, which may grow
  return made;
}

bool seenSet::makeRoom(int i) {
  settled();
  seenPart& p = parts_[i];
  if (!ownsLines(p)) return resize(i, kMinLines, false);
  if (p.used < p.limit) return true;
  const uint32_t lines = p.lineMask + 1;
  if (lines >= largest()) return false;
  if (!resize(i, lines * 2, false)) return false;
  restash();
  return true;
}

uint32_t seenSet::linesFor(size_t entries) const {
  uint32_t lines = kMinLines;
  while (lines < largest() && limitFor(lines, compactMax_ && lines >= kCompactLines) < entries) lines *= 2;
  return lines;
}

// Wide table i moves into a new region of `room` bytes as a table of `lines`
// lines, each key placed by place(table, v); false (the region gone, table i
// as it was) when memory is refused, place gives up or the set is stopped.
template <class Place>
bool seenSet::moveWide(int i, size_t room, uint32_t lines, bool compact, bool populateNow, Place place) {
  seenPart& p = parts_[i];
  char* m = mapRegion(room, compact, rules_);
  if (!m) return false;
  seenPart grown = tableIn(m, room, lines, compact, p);
  bool moved = !populateNow || populate(m, size_t{lines} * kLineBytes, [this] { return stopped(); });
  if (ownsLines(p)) {
    // A wide table's lines are in order of the top bits of what they hold, so
    // a new wide table is written front to back.
    const size_t slots = (p.lineMask + size_t{1}) * kSlotsPerLine;
    for (size_t s = 0; moved && s < slots; ++s) {
      if ((s & 0xffff) == 0 && stopped()) moved = false;
      else if (p.lines[s] != 0) moved = place(grown, p.lines[s]);
    }
  }
  if (!moved) {
    munmap(m, room);
    return false;
  }
  if (ownsLines(p)) munmap(p.lines, p.mapped);
  p = grown;
  return true;
}

bool seenSet::resize(int i, uint32_t lines, bool populateNow) {
  seenPart& p = parts_[i];
  const bool compact = compactMax_ && lines >= kCompactLines;
  if (p.compact && !compact) return false; // the bound shrank below a compact table: it stays
  if (compact) {
    if (!p.compact && !toCompact(i, lines, populateNow)) return false;
    while (p.lineMask + 1 < lines)
      if (!doubleCompact(i, populateNow)) return false;
    return true;
  }
  // Refused memory leaves the table as it is: full, it records nothing more.
  return moveWide(i, size_t{lines} * kLineBytes, lines, false, populateNow, [](seenPart& t, uint32_t v) {
    placeWide(t, v);
    return true;
  });
}

// Wide table i becomes a compact one of `lines` lines, in a region with room
// to double in place up to the largest size.
bool seenSet::toCompact(int i, uint32_t lines, bool populateNow) {
  return moveWide(i, size_t{compactMax_} * kLineBytes, lines, true, populateNow, [this, i](seenPart& t, uint32_t v) {
    if (placeCompact(t, v) || stash_.add(uint64_t(i) << 32 | v)) return true;
    // No memory for the stash: the wide table stays, full, so that nothing
    // recorded is forgotten.
    unstash(i);
    return false;
  });
}

// Compact table i doubles in place: only the new half is faulted in, and each
// line splits into the two it becomes by the next bit of v (a bit of the slot's
// 16), from the top down so that no line is written before it is read.
// Stopped halfway it leaves the table to clear() alone. The caller restashes.
bool seenSet::doubleCompact(int i, bool populateNow) {
  seenPart& p = parts_[i];
  const uint32_t lines = p.lineMask + 1;
  if (lines * size_t{2} * kLineBytes > p.mapped || lines * 2 > compactMax_) return false;
  char* const half = reinterpret_cast<char*>(p.lines) + size_t{lines} * kLineBytes;
  if (populateNow && !populate(half, size_t{lines} * kLineBytes, [this] { return stopped(); })) return false;
  const int bit = p.shift - 1; // in the slot's bits, since the table has at least 2^16 lines
  for (uint32_t j = lines; j-- > 0;) {
    if ((j & 0xfff) == 0 && stopped()) return false;
    uint16_t from[kRemaindersPerLine], low[kRemaindersPerLine] = {}, high[kRemaindersPerLine] = {};
    std::memcpy(from, line16(p, j), sizeof from);
    int nl = 0, nh = 0;
    for (int s = 0; s < kRemaindersPerLine && from[s] != 0; ++s) {
      if ((from[s] >> bit) & 1u)
        high[nh++] = from[s];
      else
        low[nl++] = from[s];
    }
    std::memcpy(line16(p, 2 * j), low, sizeof low);
    std::memcpy(line16(p, 2 * j + 1), high, sizeof high);
  }
  p.lineMask = 2 * lines - 1;
  p.shift = bit;
  p.limit = limitFor(2 * lines, true);
  return true;
}

void seenSet::reserve(size_t more) {
  settled();
  noteStashed();
  grow(more, false);
  stashNoted_ = stash_.size();
}

// Without a thread to be had the next reserve() grows. The thread gets its own
// copy of ahead_, which sawSearch() may change while it runs.
void seenSet::growAhead() {
  settled();
  noteStashed();
  const size_t more = ahead_;
  if (!growthDue(more, true)) return; // most searches: no thread to start
  growth_.start(
      [this, more] {
        grow(more, true);
        stashNoted_ = stash_.size();
      },
      options_.stopGrowthAtCheck);
}

// What inserts put in the stash since growth last ended: as compact tables
// fill, from about 3% of the new keys to a quarter just before the bound.
void seenSet::noteStashed() {
  const size_t now = stash_.size();
  if (now > stashNoted_) stashAhead_ = std::max(stashAhead_, 2 * (now - stashNoted_));
  stashNoted_ = now;
}

namespace {
// The share of one table of `more` inserts, and room for chance.
size_t shareOf(size_t more) { return more / seenSet::kParts + more / 128 + 64; }
constexpr double kEarlyLoad = 0.7, kEarlyLoadIdle = 0.5;
} // namespace

// Of `more` inserts, those the stash may take: a sixteenth (about 3% of the
// keys go there at the load compact tables grow at: the rest is room for
// chance), or twice the most inserts put there between two growths, if more;
// none while there is no compact table.
size_t seenSet::stashShareOf(size_t more) const {
  for (const seenPart& p : parts_)
    if (p.compact) return std::max(more / 16, stashAhead_);
  return 0;
}

bool seenSet::growthDue(size_t more, bool idle) const {
  if (3 * (stash_.size() + stashShareOf(more)) > 2 * (stash_.slots().mask + 1)) return true;
  for (const seenPart& p : parts_) {
    const uint32_t lines = p.lineMask + 1;
    if (!ownsLines(p) || linesFor(p.used + shareOf(more)) > lines) return true;
    const double slots = double(lines) * (p.compact ? kRemaindersPerLine : kSlotsPerLine);
    if (double(p.used) / slots > (idle ? kEarlyLoadIdle : kEarlyLoad) && lines >= kEarlyLines && lines < largest())
      return true;
  }
  return false;
}

void seenSet::grow(size_t more, bool idle) {
  const auto start = std::chrono::steady_clock::now();
  // The limits are read only when there is growth to bound: it takes a few files.
  if (!growthDue(more, idle)) return;
  if (followLimits_) setBound(seenBoundFor(currentLimits(), heldBytes()));
  const size_t perPart = shareOf(more);
  // Tables big enough for a doubling to take a while, well filled, fullest first.
  int early[kParts];
  double load[kParts];
  int count = 0;
  bool doubled = false;
  for (int i = 0; i < kParts && !stopped(); ++i) {
    seenPart& p = parts_[i];
    const uint32_t want = linesFor(p.used + perPart);
    if (!ownsLines(p) || want > p.lineMask + 1) {
      resize(i, want, true);
      doubled |= p.compact;
      continue;
    }
    const double slots = double(p.lineMask + 1) * (p.compact ? kRemaindersPerLine : kSlotsPerLine);
    const double l = double(p.used) / slots;
    if (l <= (idle ? kEarlyLoadIdle : kEarlyLoad) || p.lineMask + 1 < kEarlyLines || p.lineMask + 1 >= largest()) continue;
    int k = count++;
    for (; k > 0 && load[k - 1] < l; --k) early[k] = early[k - 1], load[k] = load[k - 1];
    early[k] = i;
    load[k] = l;
  }
  // Early doublings spread the 32 tables' growth over several searches, so
  // that no single gap between two has to take it all: in the idle time as
  // many as about 200 ms allow, otherwise four.
  for (int k = 0; k < count && !stopped(); ++k) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (idle ? ms > 200 : k >= 4) break;
    resize(early[k], (parts_[early[k]].lineMask + 1) * 2, true);
    doubled |= parts_[early[k]].compact;
  }
  if (doubled && !stopped()) restash();
  // The stash grows ahead of need too: a rehash of millions of keys inside a
  // search would hold a press up.
  if (!stopped()) stash_.room(stash_.size() + stashShareOf(more), true, [this] { return stopped(); });
}

void seenSet::clear() {
  growth_.cancel();
  // What reserve(ahead()) takes for an empty set, in wide tables.
  const size_t entries = shareOf(ahead_);
  const uint32_t wideLargest = compactMax_ ? kCompactLines / 2 : wideMax_;
  uint32_t keep = kMinLines;
  while (keep < wideLargest && limitFor(keep, false) < entries) keep *= 2;

  struct range {
    char* at;
    size_t bytes;
  };
  std::array<range, kParts + 1> tails{};
  int count = 0;
  for (seenPart& p : parts_) {
    if (ownsLines(p) && (p.used > 0 || p.mapped != size_t{keep} * kLineBytes)) {
      // A fresh table, its pages faulted in as the next search writes them:
      // zeroing the old one would cost a few ms at the bound, and giving its
      // pages back takes the kernel about 80 ms a gigabyte.
      tails[count++] = {reinterpret_cast<char*>(p.lines), p.mapped};
      char* m = mapRegion(size_t{keep} * kLineBytes, false, rules_);
      p = m ? tableIn(m, size_t{keep} * kLineBytes, keep, false, seenPart{}) : seenPart{};
    }
    p.used = 0;
    p.hasZero = false;
  }
  const seenStash::region stash = stash_.takeRegion();
  if (stash.at) tails[count++] = {stash.at, stash.bytes};
  stashNoted_ = stashAhead_ = 0; // a new history's tables fill from empty
  // A helper thread hands the old pages back, so that a new result costs the
  // same at any size. It touches nothing but these unmapped ranges.
  const auto unmapTails = [tails, count] {
    for (int k = 0; k < count; ++k) munmap(tails[k].at, tails[k].bytes);
  };
  if (count == 0) return;
  unmapping_.finish(); // the last clear's pages, given back by now
  if (!unmapping_.start(unmapTails)) unmapTails(); // no thread to be had (nor its memory): here

}

// --- the set's use of the stash

bool seenSet::stashInsert(int i, uint64_t h, searchView& v) {
  const bool fresh = stashInsert(i, h);
  v.stash = searchStash(); // it may have grown
  return fresh;
}

bool seenSet::stashInsert(int i, uint64_t h) {
  settled();
  if (stash_.find(h)) return false;
  seenPart& p = parts_[i];
  if (p.used < p.limit && stash_.add(h)) ++p.used;
  return true;
}

// After compact tables doubled: the stashed keys whose home line now has room
// move there, since a lookup goes to the stash only from a full line.
void seenSet::restash() {
  stash_.erase(
      [this](uint64_t h) {
        seenPart& p = parts_[h >> 32];
        return p.compact && placeCompact(p, static_cast<uint32_t>(h));
      },
      [this] { return growth_.stopped(); }); // left to clear()
}

// Table i's keys leave the stash (they were put there for a change of layout
// that could not be finished).
void seenSet::unstash(int i) {
  stash_.erase([i](uint64_t h) { return static_cast<int>(h >> 32) == i; }, [this] { return growth_.stopped(); });
}
