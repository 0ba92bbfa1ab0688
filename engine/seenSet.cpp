#include "engine/seenSet.h"

#include <sys/mman.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/memoryLimits.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it
#endif

namespace {

constexpr uint32_t kMinLines = 64; // one 4 KB page
constexpr size_t kLineBytes = 64;
constexpr uint32_t kEarlyLines = 16384; // 1 MB: tables from this size grow early, a few at a time
constexpr size_t kMinStash = 4096;      // slots

// 9/10 of the slots. Wide: with 16 slots a line, probes still seldom go past
// the first line. Compact: about 3% of the keys then go to the stash. Either
// way the tables stay small, and what costs most is their size.
uint32_t limitFor(uint32_t lines, bool compact) {
  const uint32_t slots = lines * (compact ? seenSet::kRemaindersPerLine : seenSet::kSlotsPerLine);
  return slots - slots / 10;
}

int log2Of(uint32_t lines) { return 31 - __builtin_clz(lines); }

constexpr size_t kHugePage = size_t{2} << 20;
// Set by tests and the benchmark while a helper thread may be growing tables.
std::atomic<bool> hugePages{true};
std::atomic<long> mapsLeft{-1}; // maps that may still succeed; -1: no limit (see refuseMapsAfter)

bool ownsLines(const seenPart& p) { return p.lines != seenPart::noLines; }

void* mapAnonymous(size_t bytes, int flags) {
  long left = mapsLeft.load();
  while (left > 0 && !mapsLeft.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) return MAP_FAILED;
  return mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
}

// Zeroed memory, not yet faulted in, or nullptr when the system has none to
// give. Big regions are asked for in huge pages: a lookup of a random line
// then seldom needs a page walk (with 4 KB pages nearly every one does, and
// that more than doubles a candidate's cost at a few hundred MB). Such a
// mapping is cut to a huge-page boundary so that every page of it can be huge.
// `reserveOnly`: address space for a table to double into, taken as it is used.
char* mapRegion(size_t bytes, bool reserveOnly) {
  const int flags = reserveOnly ? MAP_NORESERVE : 0;
  if (bytes < kHugePage || !hugePages) {
    void* m = mapAnonymous(bytes, flags);
    return m == MAP_FAILED ? nullptr : static_cast<char*>(m);
  }
  void* m = mapAnonymous(bytes + kHugePage, flags);
  if (m == MAP_FAILED) return nullptr;
  char* const raw = static_cast<char*>(m);
  char* const at = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
  if (at > raw) munmap(raw, static_cast<size_t>(at - raw));
  munmap(at + bytes, static_cast<size_t>(raw + kHugePage - at));
  madvise(at, bytes, MADV_HUGEPAGE); // only a hint: without it the pages are small
  return at;
}

// Faults the pages of [at, at + bytes) in now rather than inside a search, a
// huge page at a time so that a stop can come between; false when stopped or
// when there is no memory behind the mapping (touching it could only kill us).
bool populate(char* at, size_t bytes, const std::atomic<bool>& stop) {
  for (size_t off = 0; off < bytes; off += kHugePage) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const size_t n = bytes - off < kHugePage ? bytes - off : kHugePage;
    if (madvise(at + off, n, MADV_POPULATE_WRITE) == 0) continue;
    if (errno != EINVAL) return false;
    for (size_t b = 0; b < n; b += 4096) at[off + b] = 0; // kernels before 5.14
  }
  return true;
}

uint32_t lineOf(const seenPart& p, uint32_t v) { return static_cast<uint32_t>(uint64_t{v} >> p.shift); }

uint16_t* line16(const seenPart& p, uint32_t line) {
  return reinterpret_cast<uint16_t*>(p.lines + size_t{line} * seenSet::kSlotsPerLine);
}

// In a compact line: -1 when `rem` is there, else the first free slot (32: none).
int probe16(const uint16_t* slots, uint16_t rem) {
  for (int s = 0; s < seenSet::kRemaindersPerLine; ++s) {
    if (slots[s] == rem) return -1;
    if (slots[s] == 0) return s;
  }
  return seenSet::kRemaindersPerLine;
}

void placeWide(seenPart& p, uint32_t v) {
  for (uint32_t line = lineOf(p, v);; line = (line + 1) & p.lineMask) {
    uint32_t* slots = p.lines + size_t{line} * seenSet::kSlotsPerLine;
    for (int s = 0; s < seenSet::kSlotsPerLine; ++s)
      if (slots[s] == 0) {
        slots[s] = v;
        return;
      }
  }
}

// Into v's home line of compact table p if it has room; false otherwise.
bool placeCompact(seenPart& p, uint32_t v) {
  const uint16_t rem = static_cast<uint16_t>(v);
  if (rem == 0) return false;
  uint16_t* slots = line16(p, lineOf(p, v));
  const int s = probe16(slots, rem);
  if (s < 0 || s == seenSet::kRemaindersPerLine) return false;
  slots[s] = rem;
  return true;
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

size_t stashSlot(uint64_t h, size_t mask) {
  return static_cast<size_t>((h * seenSet::kStashMul) >> seenSet::kStashShift) & mask;
}

} // namespace

alignas(64) uint32_t seenPart::noLines[seenSet::kSlotsPerLine] = {};

void seenSet::askHugePages(bool on) { hugePages = on; }

void seenSet::refuseMapsAfter(long maps) { mapsLeft = maps; }

size_t seenSet::defaultBound() { return seenBoundFor(currentLimits(), 0); }

// Wide tables may take the whole bound. Compact ones take half of it, the
// rest left for the stash; they are worth having only from kCompactLines on.
void seenSet::setBound(size_t boundBytes) {
  const size_t perPart = boundBytes / kParts / kLineBytes;
  wideMax_ = powerAtMost(perPart, uint32_t{1} << 26);
  const uint32_t compact = powerAtMost(perPart / 2, uint32_t{1} << 26);
  compactMax_ = perPart / 2 >= kCompactLines ? compact : 0;
}

size_t seenSet::bound() const {
  waitForGrowth();
  return compactMax_ ? size_t{compactMax_} * kLineBytes * kParts * 2 : size_t{wideMax_} * kLineBytes * kParts;
}

seenSet::seenSet() : seenSet(defaultBound()) { followLimits_ = true; }

seenSet::seenSet(size_t boundBytes, size_t ahead) : ahead_(ahead) { setBound(boundBytes); }

seenSet::seenSet(const seenSet& other) {
  other.waitForGrowth(); // before reading anything its growth may change
  wideMax_ = other.wideMax_;
  compactMax_ = other.compactMax_;
  ahead_ = other.ahead_;
  followLimits_ = other.followLimits_;
  const auto fail = [this] {
    release();
    throw std::bad_alloc();
  };
  for (int i = 0; i < kParts; ++i) {
    const seenPart& o = other.parts_[i];
    if (!ownsLines(o)) continue;
    char* m = mapRegion(o.mapped, o.compact);
    if (!m) fail();
    parts_[i] = o;
    parts_[i].lines = reinterpret_cast<uint32_t*>(m);
    std::memcpy(m, o.lines, (o.lineMask + size_t{1}) * kLineBytes);
  }
  if (other.stash_) {
    char* m = mapRegion((other.stashMask_ + 1) * sizeof(uint64_t), false);
    if (!m) fail();
    stash_ = reinterpret_cast<uint64_t*>(m);
    std::memcpy(stash_, other.stash_, (other.stashMask_ + 1) * sizeof(uint64_t));
    stashMask_ = other.stashMask_;
    stashUsed_ = other.stashUsed_;
  }
}

seenSet& seenSet::operator=(const seenSet& other) {
  if (this != &other) {
    seenSet copy(other);
    stop_ = true;
    waitForGrowth();
    stop_ = false;
    release();
    for (int i = 0; i < kParts; ++i) std::swap(parts_[i], copy.parts_[i]);
    std::swap(stash_, copy.stash_);
    std::swap(stashMask_, copy.stashMask_);
    std::swap(stashUsed_, copy.stashUsed_);
    wideMax_ = copy.wideMax_;
    compactMax_ = copy.compactMax_;
    ahead_ = copy.ahead_;
    followLimits_ = copy.followLimits_;
  }
  return *this;
}

seenSet::~seenSet() {
  stop_ = true;
  waitForGrowth();
  release();
}

void seenSet::release() {
  for (seenPart& p : parts_) {
    if (ownsLines(p)) munmap(p.lines, p.mapped);
    p = seenPart{};
  }
  if (stash_) munmap(stash_, (stashMask_ + 1) * sizeof(uint64_t));
  stash_ = nullptr;
  stashMask_ = stashUsed_ = 0;
}

void seenSet::waitForGrowth() const {
  if (grower_.joinable()) grower_.join();
}

namespace {
uint64_t unshiftRight(uint64_t x, int s, uint64_t mask) {
  uint64_t y = x;
  for (int i = 0; i < 37; i += s) y = x ^ (y >> s);
  return y & mask;
}
uint64_t inverseOdd(uint64_t a) { // Newton: each step doubles the correct low bits
  uint64_t x = a;
  for (int i = 0; i < 6; ++i) x *= 2 - a * x;
  return x;
}
} // namespace

uint64_t seenSet::unmix(uint64_t h) {
  uint64_t x = h & kKeyMask;
  x = unshiftRight(x, 19, kKeyMask);
  x = (x * inverseOdd(kMul2)) & kKeyMask;
  x = unshiftRight(x, 17, kKeyMask);
  x = (x * inverseOdd(kMul1)) & kKeyMask;
  return unshiftRight(x, 18, kKeyMask);
}

seenPart* seenSet::parts() {
  waitForGrowth();
  return parts_;
}

bool seenSet::insert(uint64_t key) {
  waitForGrowth();
  const uint64_t h = mix(key);
  const int i = static_cast<int>(h >> 32);
  seenPart& p = parts_[i];
  const uint32_t v = static_cast<uint32_t>(h);
  if (v == 0) {
    if (p.hasZero) return false;
    p.hasZero = true;
    return true;
  }
  if (p.used >= p.limit) makeRoom(i);
  if (p.compact) {
    const uint16_t rem = static_cast<uint16_t>(v);
    if (rem != 0) {
      uint16_t* slots = line16(p, lineOf(p, v));
      const int s = probe16(slots, rem);
      if (s < 0) return false;
      if (s < kRemaindersPerLine) {
        if (p.used < p.limit) {
          slots[s] = rem;
          ++p.used;
        }
        return true;
      }
    }
    return stashInsert(i, h);
  }
  for (uint32_t line = lineOf(p, v);; line = (line + 1) & p.lineMask) {
    uint32_t* slots = p.lines + size_t{line} * kSlotsPerLine;
    for (int s = 0; s < kSlotsPerLine; ++s) {
      if (slots[s] == v) return false;
      if (slots[s] == 0) {
        if (p.used < p.limit) {
          slots[s] = v;
          ++p.used;
        }
        return true;
      }
    }
  }
}

bool seenSet::contains(uint64_t key) const {
  waitForGrowth();
  const uint64_t h = mix(key);
  const seenPart& p = parts_[h >> 32];
  const uint32_t v = static_cast<uint32_t>(h);
  if (v == 0) return p.hasZero;
  if (p.compact) {
    const uint16_t rem = static_cast<uint16_t>(v);
    if (rem != 0) {
      const int s = probe16(line16(p, lineOf(p, v)), rem);
      if (s < 0) return true;
      if (s < kRemaindersPerLine) return false;
    }
    return stashFind(h);
  }
  for (uint32_t line = lineOf(p, v);; line = (line + 1) & p.lineMask) {
    const uint32_t* slots = p.lines + size_t{line} * kSlotsPerLine;
    for (int s = 0; s < kSlotsPerLine; ++s) {
      if (slots[s] == v) return true;
      if (slots[s] == 0) return false;
    }
  }
}

size_t seenSet::size() const {
  waitForGrowth();
  size_t n = 0;
  for (const seenPart& p : parts_) n += p.used + p.hasZero;
  return n;
}

size_t seenSet::stashed() const {
  waitForGrowth();
  return stashUsed_;
}

size_t seenSet::bytes() const {
  waitForGrowth();
  return heldBytes();
}

size_t seenSet::heldBytes() const {
  size_t n = sizeof(*this);
  for (const seenPart& p : parts_)
    if (ownsLines(p)) n += (p.lineMask + size_t{1}) * kLineBytes;
  if (stash_) n += (stashMask_ + 1) * sizeof(uint64_t);
  return n;
}

// --- the stash

bool seenSet::stashFind(uint64_t h) const {
  if (!stash_) return false;
  for (size_t s = stashSlot(h, stashMask_);; s = (s + 1) & stashMask_) {
    if (stash_[s] == h + 1) return true;
    if (stash_[s] == 0) return false;
  }
}

// Room in the stash for `entries` keys, kept at most two thirds full (at the
// bound that is 16 M slots for its 8 M keys).
bool seenSet::stashRoom(size_t entries, bool populateNow) {
  if (3 * entries <= 2 * (stashMask_ + 1) && stash_) return true;
  size_t slots = kMinStash;
  while (2 * slots < 3 * entries) slots *= 2;
  char* m = mapRegion(slots * sizeof(uint64_t), false);
  if (!m) return false;
  if (populateNow && !populate(m, slots * sizeof(uint64_t), stop_)) {
    munmap(m, slots * sizeof(uint64_t));
    return false;
  }
  uint64_t* grown = reinterpret_cast<uint64_t*>(m);
  for (size_t s = 0; stash_ && s <= stashMask_; ++s) {
    if ((s & 0xffff) == 0 && stopped()) {
      munmap(m, slots * sizeof(uint64_t));
      return false;
    }
    if (stash_[s] == 0) continue;
    size_t t = stashSlot(stash_[s] - 1, slots - 1);
    while (grown[t] != 0) t = (t + 1) & (slots - 1);
    grown[t] = stash_[s];
  }
  if (stash_) munmap(stash_, (stashMask_ + 1) * sizeof(uint64_t));
  stash_ = grown;
  stashMask_ = slots - 1;
  return true;
}

bool seenSet::stashAdd(uint64_t h) {
  if (!stashRoom(stashUsed_ + 1, false)) return false;
  size_t s = stashSlot(h, stashMask_);
  while (stash_[s] != 0) s = (s + 1) & stashMask_;
  stash_[s] = h + 1;
  ++stashUsed_;
  return true;
}

seenSet::stashView seenSet::stash() const { return {stash_, stashMask_}; }

bool seenSet::stashInsert(int i, uint64_t h) {
  if (stashFind(h)) return false;
  seenPart& p = parts_[i];
  if (p.used < p.limit && stashAdd(h)) ++p.used;
  return true;
}

// Takes out of the stash every key h for which leave(h) says so. Each leaves
// its slot by a backward shift, so that no other key's probe is cut short.
template <class F>
void seenSet::stashErase(F leave) {
  for (size_t x = 0; stash_ && x <= stashMask_;) {
    if ((x & 0xffff) == 0 && stopped()) return; // left to clear()
    if (stash_[x] == 0 || !leave(stash_[x] - 1)) {
      ++x;
      continue;
    }
    size_t hole = x;
    for (size_t j = (x + 1) & stashMask_; stash_[j] != 0; j = (j + 1) & stashMask_) {
      const size_t home = stashSlot(stash_[j] - 1, stashMask_);
      // stash_[j] may fill the hole when its home is not cyclically in (hole, j].
      if (((j - home) & stashMask_) >= ((j - hole) & stashMask_)) {
        stash_[hole] = stash_[j];
        hole = j;
      }
    }
    stash_[hole] = 0;
    --stashUsed_;
    // Slot x now holds another key (or none): look at it again.
  }
}

// After compact tables doubled: the stashed keys whose home line now has room
// move there, since a lookup goes to the stash only from a full line.
void seenSet::restash() {
  stashErase([this](uint64_t h) {
    seenPart& p = parts_[h >> 32];
    return p.compact && placeCompact(p, static_cast<uint32_t>(h));
  });
}

// --- growth

bool seenSet::makeRoom(int i) {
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
  char* m = mapRegion(room, compact);
  if (!m) return false;
  seenPart grown = tableIn(m, room, lines, compact, p);
  bool moved = !populateNow || populate(m, size_t{lines} * kLineBytes, stop_);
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
    if (placeCompact(t, v) || stashAdd(uint64_t(i) << 32 | v)) return true;
    // No memory for the stash: the wide table stays, full, so that nothing
    // recorded is forgotten.
    stashErase([i](uint64_t h) { return static_cast<int>(h >> 32) == i; });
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
  if (populateNow && !populate(half, size_t{lines} * kLineBytes, stop_)) return false;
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

void seenSet::sawSearch(size_t judged) {
  if (2 * judged > ahead_) ahead_ = 2 * judged;
}

void seenSet::reserve(size_t more) {
  waitForGrowth();
  grow(more, false);
}

void seenSet::growAhead() {
  waitForGrowth();
  if (!growthDue(ahead_, true)) return; // most searches: no thread to start
  try {
    grower_ = std::thread([this] { grow(ahead_, true); });
  } catch (const std::exception&) { // no thread to be had (nor its memory): the next reserve() grows
  }
}

namespace {
// The share of one table of `more` inserts, and room for chance.
size_t shareOf(size_t more) { return more / seenSet::kParts + more / 128 + 64; }
constexpr double kEarlyLoad = 0.7, kEarlyLoadIdle = 0.5;
} // namespace

// Of `more` inserts, those the stash may take: about 3% at the load compact
// tables grow at, none while there is no compact table.
size_t seenSet::stashShareOf(size_t more) const {
  for (const seenPart& p : parts_)
    if (p.compact) return more / 16;
  return 0;
}

bool seenSet::growthDue(size_t more, bool idle) const {
  if (3 * (stashUsed_ + stashShareOf(more)) > 2 * (stashMask_ + 1)) return true;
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
  if (!stopped()) stashRoom(stashUsed_ + stashShareOf(more), true);
}

void seenSet::clear() {
  stop_ = true;
  waitForGrowth();
  stop_ = false;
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
      char* m = mapRegion(size_t{keep} * kLineBytes, false);
      p = m ? tableIn(m, size_t{keep} * kLineBytes, keep, false, seenPart{}) : seenPart{};
    }
    p.used = 0;
    p.hasZero = false;
  }
  if (stash_) tails[count++] = {reinterpret_cast<char*>(stash_), (stashMask_ + 1) * sizeof(uint64_t)};
  stash_ = nullptr;
  stashMask_ = stashUsed_ = 0;
  // A helper thread hands the old pages back, so that a new result costs the
  // same at any size. It touches nothing but these unmapped ranges.
  const auto unmapTails = [tails, count] {
    for (int k = 0; k < count; ++k) munmap(tails[k].at, tails[k].bytes);
  };
  if (count == 0) return;
  try {
    std::thread(unmapTails).detach();
  } catch (const std::exception&) { // no thread to be had (nor its memory): do it here
    unmapTails();
  }
}
