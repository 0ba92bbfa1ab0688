/*
 * Remembers 37-bit keys in equal open-addressing tables that lie back to back in one anonymous
 * mapping. insert() asks makeRoom() for space, which doubles all the tables together through
 * resize() until maxLines_ is reached; once a table is full at that size, its new keys are
 * reported as new but not stored. reserve() grows ahead of a search, and clear() may shrink to the
 * size sawSearch() has called for. setLines() derives each table's pointer, mask, shift and limit
 * from the mapping and its line count.
 */
#include "app/seenSet.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kMinLines = 64; // one 4 KB page a table // one 4 KB page
constexpr size_t kLineBytes = 64;

// 7/8 of the slots: with 16 slots a line, probes rarely go past the first line.
uint32_t limitFor(uint32_t lines) {
  // The spare eighth also guarantees a free slot, which is what ends a probe for an absent value.
  // 64 lines give 1024 slots and a limit of 896.
  const uint32_t slots = lines * seenSet::kSlotsPerLine;
  return slots - slots / 8;
}

int log2Of(uint32_t lines) { return 31 - __builtin_clz(lines); }

// Zeroed memory for `bytes` (a multiple of 4 KB); with `populate`, faulted in
// now rather than inside a search. (Huge pages were tried: on these machines
// they made lookups no faster and faulting in several times slower.)
uint32_t* mapTable(size_t bytes, bool populate) {
  void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  if (populate) {
#ifdef MADV_POPULATE_WRITE
    // Where the constant exists, the loop below is the body of this if and runs only when madvise
    // fails. One write a page is enough to fault it in.
    if (madvise(m, bytes, MADV_POPULATE_WRITE) != 0)
#endif
      for (size_t i = 0; i < bytes; i += 4096) static_cast<char*>(m)[i] = 0;
  }
  return static_cast<uint32_t*>(m);
}

// Neither looks for a duplicate nor counts the entry, so v must be nonzero and not yet in the
// table. resize() meets this by moving each old slot once.
void place(seenPart& p, uint32_t v) {
  for (uint32_t line = v >> p.shift;; line = (line + 1) & p.lineMask) {
    uint32_t* slots = p.lines + size_t{line} * seenSet::kSlotsPerLine;
    for (int s = 0; s < seenSet::kSlotsPerLine; ++s)
      if (slots[s] == 0) {
        slots[s] = v;
        return;
      }
  }
}

} // namespace

size_t seenSet::defaultBound() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  const size_t gib = size_t{1} << 30;
  if (pages <= 0 || pageSize <= 0) return gib;
  const size_t eighth = static_cast<size_t>(pages) * static_cast<size_t>(pageSize) / 8;
  return eighth < gib ? eighth : gib;
}

seenSet::seenSet(size_t boundBytes, size_t ahead) : ahead_(ahead) {
  const size_t perPart = boundBytes / kParts / kLineBytes;
  // Doubling keeps the count a power of two, as shift and lineMask need. The floor of 64 lines
  // holds even for a smaller bound, and the cap of 2^26 lines means 2^30 slots, within uint32_t.
  maxLines_ = kMinLines;
  while (maxLines_ * size_t{2} <= perPart && maxLines_ < (uint32_t{1} << 26)) maxLines_ *= 2;
}

seenSet::seenSet(const seenSet& other) : maxLines_(other.maxLines_), ahead_(other.ahead_) {
  if (other.table_) {
    const size_t bytes = size_t{other.lines_} * kLineBytes * kParts;
    uint32_t* table = mapTable(bytes, false);
    std::memcpy(table, other.table_, bytes);
    // The pointers in other.parts_ lead into its own mapping, so they are rebuilt and not copied.
    setLines(table, other.lines_);
    for (int i = 0; i < kParts; ++i) {
      parts_[i].used = other.parts_[i].used;
      parts_[i].hasZero = other.parts_[i].hasZero;
    }
  }
}

seenSet& seenSet::operator=(const seenSet& other) {
  if (this != &other) {
    // Copying first means that a failed mapping throws before this set has lost anything.
    seenSet copy(other);
    release();
    std::memcpy(static_cast<void*>(parts_), copy.parts_, sizeof parts_);
    table_ = copy.table_;
    lines_ = copy.lines_;
    maxLines_ = copy.maxLines_;
    ahead_ = copy.ahead_;
    copy.table_ = nullptr; // now ours
  }
  return *this;
}

seenSet::~seenSet() { release(); }

void seenSet::release() {
  if (table_) munmap(table_, size_t{lines_} * kLineBytes * kParts);
  table_ = nullptr;
  lines_ = 0;
  for (seenPart& p : parts_) p = seenPart{};
}

void seenSet::setLines(uint32_t* table, uint32_t lines) {
  table_ = table;
  lines_ = lines;
  for (int i = 0; i < kParts; ++i) {
    seenPart& p = parts_[i];
    p.lines = table + size_t{lines} * kSlotsPerLine * i;
    p.lineMask = lines - 1;
    // 64 lines give a shift of 26, so v >> shift is the top 6 bits of v, a line from 0 to 63.
    p.shift = 32 - log2Of(lines);
    p.limit = limitFor(lines);
  }
}

namespace {
// Undoes x ^= x >> s. The top s bits are right from the start and each pass adds s more: with s =
// 17 that is 17, 34, then 51, past the 37 needed.
uint64_t unshiftRight(uint64_t x, int s, uint64_t mask) {
  uint64_t y = x;
  for (int i = 0; i < 37; i += s) y = x ^ (y >> s);
  return y & mask;
}
// An odd number is its own inverse modulo 8, so x starts with 3 correct bits and goes to 6, 12,
// 24, 48 and 96, past all 64.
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

bool seenSet::insert(uint64_t key) {
  const uint64_t h = mix(key);
  const int i = static_cast<int>(h >> 32);
  seenPart& p = parts_[i];
  const uint32_t v = static_cast<uint32_t>(h);
  if (v == 0) {
    if (p.hasZero) return false;
    p.hasZero = true;
    return true;
  }
  // Must come before the probe: growing changes the shift and the lines that p holds.
  if (p.used >= p.limit) makeRoom(i);
  for (uint32_t line = v >> p.shift;; line = (line + 1) & p.lineMask) {
    uint32_t* slots = p.lines + size_t{line} * kSlotsPerLine;
    for (int s = 0; s < kSlotsPerLine; ++s) {
      if (slots[s] == v) return false;
      if (slots[s] == 0) {
        // False only when this table is at its limit and cannot grow. The key is then not
        // remembered, and counts as new again next time.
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
  const uint64_t h = mix(key);
  const seenPart& p = parts_[h >> 32];
  const uint32_t v = static_cast<uint32_t>(h);
  if (v == 0) return p.hasZero;
  if (!p.lines) return false;
  for (uint32_t line = v >> p.shift;; line = (line + 1) & p.lineMask) {
    const uint32_t* slots = p.lines + size_t{line} * kSlotsPerLine;
    for (int s = 0; s < kSlotsPerLine; ++s) {
      if (slots[s] == v) return true;
      if (slots[s] == 0) return false;
    }
  }
}

size_t seenSet::size() const {
  size_t n = 0;
  for (const seenPart& p : parts_) n += p.used + p.hasZero;
  return n;
}

size_t seenSet::bytes() const { return sizeof(*this) + size_t{lines_} * kLineBytes * kParts; }

bool seenSet::makeRoom(int i) {
  if (!table_) {
    resize(kMinLines, false);
    return true;
  }
  if (parts_[i].used < parts_[i].limit) return true;
  if (lines_ >= maxLines_) return false;
  resize(lines_ * 2, false);
  return true;
}

uint32_t seenSet::linesFor(size_t entries) const {
  uint32_t lines = kMinLines;
  while (lines < maxLines_ && limitFor(lines) < entries) lines *= 2;
  return lines;
}

void seenSet::resize(uint32_t lines, bool populate) {
  uint32_t* const old = table_;
  const uint32_t oldLines = lines_;
  seenPart before[kParts];
  // setLines() overwrites the table pointers, so the old ones are saved here. The counts in parts_
  // stay valid, as the entries only move.
  std::memcpy(static_cast<void*>(before), parts_, sizeof parts_);
  setLines(mapTable(size_t{lines} * kLineBytes * kParts, populate), lines);
  if (!old) return;
  // The lines of a table are in order of the top bits of what they hold, so
  // each new table is written front to back.
  for (int i = 0; i < kParts; ++i) {
    const uint32_t* from = before[i].lines;
    const size_t slots = size_t{oldLines} * kSlotsPerLine;
    for (size_t s = 0; s < slots; ++s)
      if (from[s] != 0) place(parts_[i], from[s]);
  }
  munmap(old, size_t{oldLines} * kLineBytes * kParts);
}

void seenSet::sawSearch(size_t judged) {
  if (2 * judged > ahead_) ahead_ = 2 * judged;
}

void seenSet::reserve(size_t more) {
  const size_t perPart = more / kParts + more / 128 + 64; // the share of one table, and room for chance
  size_t most = 0;
  for (const seenPart& p : parts_) most = p.used > most ? p.used : most;
  // The fullest table decides, since all share one line count. For an empty set, 64000 more keys
  // give 2564 a table, hence 256 lines with a limit of 3584.
  const uint32_t want = linesFor(most + perPart);
  if (want > lines_) resize(want, true);
}

void seenSet::clear() {
  const uint32_t keep = linesFor(ahead_ / kParts + ahead_ / 128 + 64);
  if (table_ && lines_ > keep) {
    // The head of the mapping becomes the smaller tables (its pages are
    // already in), the rest goes back.
    const size_t kept = size_t{keep} * kLineBytes * kParts;
    munmap(reinterpret_cast<char*>(table_) + kept, size_t{lines_} * kLineBytes * kParts - kept);
    // Only now may lines_ change: the length unmapped above is worked out from the old value.
    setLines(table_, keep);
    std::memset(table_, 0, kept);
  } else if (table_ && size() > 0) {
    std::memset(table_, 0, size_t{lines_} * kLineBytes * kParts);
  }
  for (seenPart& p : parts_) {
    p.used = 0;
    p.hasZero = false;
  }
}
