#include "engine/seenSet.h"

#include <sys/mman.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "engine/memoryLimits.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it
#endif

namespace {

constexpr uint32_t kMinLines = 64; // one 4 KB page
constexpr size_t kLineBytes = 64;
constexpr uint32_t kEarlyLines = 16384; // 1 MB: tables from this size grow early, a few at a time

// 9/10 of the slots: with 16 slots a line, probes still seldom go past the
// first line, and the tables stay small (what costs most is their size).
uint32_t limitFor(uint32_t lines) {
  const uint32_t slots = lines * seenSet::kSlotsPerLine;
  return slots - slots / 10;
}

int log2Of(uint32_t lines) { return 31 - __builtin_clz(lines); }

constexpr size_t kHugePage = size_t{2} << 20;
bool hugePages = true;
long mapsLeft = -1; // maps that may still succeed; -1: no limit (see refuseMapsAfter)

bool ownsLines(const seenPart& p) { return p.lines != seenPart::noLines; }

void* mapAnonymous(size_t bytes, int flags) {
  if (mapsLeft == 0) return MAP_FAILED;
  if (mapsLeft > 0) --mapsLeft;
  return mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
}

// Zeroed lines, or nullptr when the system has no memory to give.
uint32_t* mapLines(uint32_t lines, bool populate) {
  const size_t bytes = size_t{lines} * kLineBytes;
  if (bytes < kHugePage || !hugePages) {
    // Fresh anonymous pages are zero; MAP_POPULATE faults them in now rather
    // than inside a search.
    void* m = mapAnonymous(bytes, populate ? MAP_POPULATE : 0);
    return m == MAP_FAILED ? nullptr : static_cast<uint32_t*>(m);
  }
  // A big table is asked for in huge pages: a lookup of a random line then
  // seldom needs a page walk (with 4 KB pages nearly every one does, and that
  // more than doubles a candidate's cost at a few hundred MB). The mapping is
  // cut to a huge-page boundary so that every page of it can be huge.
  void* m = mapAnonymous(bytes + kHugePage, 0);
  if (m == MAP_FAILED) return nullptr;
  char* const raw = static_cast<char*>(m);
  char* const at = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
  if (at > raw) munmap(raw, static_cast<size_t>(at - raw));
  munmap(at + bytes, static_cast<size_t>(raw + kHugePage - at));
  madvise(at, bytes, MADV_HUGEPAGE); // only a hint: without it the pages are small
  if (populate && madvise(at, bytes, MADV_POPULATE_WRITE) != 0) {
    if (errno != EINVAL) { // no memory behind the mapping: touching it could only kill us
      munmap(at, bytes);
      return nullptr;
    }
    for (size_t b = 0; b < bytes; b += 4096) at[b] = 0; // kernels before 5.14
  }
  return reinterpret_cast<uint32_t*>(at);
}

uint32_t lineOf(const seenPart& p, uint32_t v) { return static_cast<uint32_t>(uint64_t{v} >> p.shift); }

void place(seenPart& p, uint32_t v) {
  for (uint32_t line = lineOf(p, v);; line = (line + 1) & p.lineMask) {
    uint32_t* slots = p.lines + size_t{line} * seenSet::kSlotsPerLine;
    for (int s = 0; s < seenSet::kSlotsPerLine; ++s)
      if (slots[s] == 0) {
        slots[s] = v;
        return;
      }
  }
}

void unmapLines(seenPart& p) {
  if (ownsLines(p)) munmap(p.lines, (p.lineMask + size_t{1}) * kLineBytes);
  p = seenPart{};
}

} // namespace

alignas(64) uint32_t seenPart::noLines[seenSet::kSlotsPerLine] = {};

void seenSet::askHugePages(bool on) { hugePages = on; }

void seenSet::refuseMapsAfter(long maps) { mapsLeft = maps; }

size_t seenSet::defaultBound() { return seenBoundFor(currentLimits(), 0); }

uint32_t seenSet::maxLinesFor(size_t boundBytes) {
  const size_t perPart = boundBytes / kParts / kLineBytes;
  uint32_t lines = kMinLines;
  while (lines * size_t{2} <= perPart && lines < (uint32_t{1} << 26)) lines *= 2;
  return lines;
}

seenSet::seenSet() : seenSet(defaultBound()) { followLimits_ = true; }

seenSet::seenSet(size_t boundBytes, size_t ahead) : maxLines_(maxLinesFor(boundBytes)), ahead_(ahead) {}

seenSet::seenSet(const seenSet& other)
    : maxLines_(other.maxLines_), ahead_(other.ahead_), followLimits_(other.followLimits_) {
  for (int i = 0; i < kParts; ++i) {
    const seenPart& o = other.parts_[i];
    seenPart& p = parts_[i];
    p = o;
    if (ownsLines(o)) {
      p.lines = mapLines(o.lineMask + 1, false);
      if (!p.lines) {
        p.lines = seenPart::noLines;
        release();
        throw std::bad_alloc();
      }
      std::memcpy(p.lines, o.lines, (o.lineMask + size_t{1}) * kLineBytes);
    }
  }
}

seenSet& seenSet::operator=(const seenSet& other) {
  if (this != &other) {
    seenSet copy(other);
    release();
    std::memcpy(static_cast<void*>(parts_), copy.parts_, sizeof parts_);
    maxLines_ = copy.maxLines_;
    ahead_ = copy.ahead_;
    followLimits_ = copy.followLimits_;
    for (seenPart& p : copy.parts_) p = seenPart{}; // now ours
  }
  return *this;
}

seenSet::~seenSet() { release(); }

void seenSet::release() {
  for (seenPart& p : parts_) unmapLines(p);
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
  if (p.used >= p.limit) makeRoom(i);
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
  const uint64_t h = mix(key);
  const seenPart& p = parts_[h >> 32];
  const uint32_t v = static_cast<uint32_t>(h);
  if (v == 0) return p.hasZero;
  for (uint32_t line = lineOf(p, v);; line = (line + 1) & p.lineMask) {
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

size_t seenSet::bytes() const {
  size_t n = sizeof(*this);
  for (const seenPart& p : parts_)
    if (ownsLines(p)) n += (p.lineMask + size_t{1}) * kLineBytes;
  return n;
}

bool seenSet::makeRoom(int i) {
  seenPart& p = parts_[i];
  if (!ownsLines(p)) return resize(p, kMinLines, false);
  if (p.used < p.limit) return true;
  if (p.lineMask + 1 >= maxLines_) return false;
  return resize(p, (p.lineMask + 1) * 2, false);
}

uint32_t seenSet::linesFor(size_t entries) const {
  uint32_t lines = kMinLines;
  while (lines < maxLines_ && limitFor(lines) < entries) lines *= 2;
  return lines;
}

bool seenSet::resize(seenPart& p, uint32_t lines, bool populate) {
  seenPart grown;
  grown.lines = mapLines(lines, populate);
  if (!grown.lines) return false; // the table stays as it is: full, it records nothing more
  grown.lineMask = lines - 1;
  grown.shift = 32 - log2Of(lines);
  grown.used = p.used;
  grown.limit = limitFor(lines);
  grown.hasZero = p.hasZero;
  if (ownsLines(p)) {
    // The lines are in order of the top bits of what they hold, so the new
    // table is written front to back.
    const size_t slots = (p.lineMask + size_t{1}) * kSlotsPerLine;
    for (size_t s = 0; s < slots; ++s)
      if (p.lines[s] != 0) place(grown, p.lines[s]);
    munmap(p.lines, (p.lineMask + size_t{1}) * kLineBytes);
  }
  p = grown;
  return true;
}

void seenSet::sawSearch(size_t judged) {
  if (2 * judged > ahead_) ahead_ = 2 * judged;
}

void seenSet::reserve(size_t more) {
  if (followLimits_) maxLines_ = maxLinesFor(seenBoundFor(currentLimits(), bytes()));
  const size_t perPart = more / kParts + more / 128 + 64; // the share of one table, and room for chance
  constexpr int kEarly = 4;
  seenPart* early[kEarly] = {};
  double load[kEarly] = {};
  for (seenPart& p : parts_) {
    const uint32_t want = linesFor(p.used + perPart);
    if (!ownsLines(p) || want > p.lineMask + 1) {
      resize(p, want, true);
      continue;
    }
    // Of the tables big enough for a doubling to take a while, the fullest
    // past 70% go early (the four fullest, kept in order).
    double l = double(p.used) / (double(p.lineMask + 1) * kSlotsPerLine);
    if (l <= 0.7 || p.lineMask + 1 < kEarlyLines || p.lineMask + 1 >= maxLines_) continue;
    seenPart* q = &p;
    for (int k = 0; k < kEarly && q; ++k)
      if (!early[k] || l > load[k]) {
        std::swap(early[k], q);
        std::swap(load[k], l);
      }
  }
  for (seenPart* p : early)
    if (p) resize(*p, (p->lineMask + 1) * 2, true);
}

void seenSet::clear() {
  const uint32_t keep = linesFor(ahead_ / kParts + ahead_ / 128 + 64);
  struct range {
    char* at;
    size_t bytes;
  };
  std::array<range, kParts> tails{};
  int count = 0;
  for (seenPart& p : parts_) {
    if (!ownsLines(p)) continue;
    const uint32_t lines = p.lineMask + 1;
    if (lines > keep) {
      // The table's head stays (its pages are already in), the rest goes back.
      tails[count++] = {reinterpret_cast<char*>(p.lines) + size_t{keep} * kLineBytes, size_t{lines - keep} * kLineBytes};
      p.lineMask = keep - 1;
      p.shift = 32 - log2Of(keep);
      p.limit = limitFor(keep);
      std::memset(p.lines, 0, size_t{keep} * kLineBytes);
    } else if (p.used > 0) {
      std::memset(p.lines, 0, size_t{lines} * kLineBytes);
    }
    p.used = 0;
    p.hasZero = false;
  }
  // Handing a gigabyte of pages back takes the kernel about 80 ms here; a
  // helper thread does it, so that a new result costs the same at any size.
  // The thread touches nothing but these unmapped ranges.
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
