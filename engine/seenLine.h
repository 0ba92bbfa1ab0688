#pragma once
// The seen set's key mixing, and its lookup and insert in one table's lines:
// one definition for the set (seenSet*.cpp) and for the search of every
// instruction-set path (searchPath.inc), each with its own line comparisons.
// Everything here has internal linkage (an unnamed namespace), so the linker
// cannot keep one path's wide-instruction copy for the others.
#include <cstdint>

#include "engine/seenSet.h"

namespace {

constexpr uint64_t kKeyMask = (uint64_t{1} << 37) - 1;

// A bijection on 37 bits (that is what lets a table keep only 32 of them):
// odd multipliers and right xor-shifts are each invertible modulo 2^37.
constexpr uint64_t kMixMul1 = 0x9e3779b97f4a7c15ull, kMixMul2 = 0xbf58476d1ce4e5b9ull;
inline uint64_t mixKey(uint64_t key) {
  uint64_t x = key & kKeyMask;
  x ^= x >> 18;
  x = (x * kMixMul1) & kKeyMask;
  x ^= x >> 17;
  x = (x * kMixMul2) & kKeyMask;
  x ^= x >> 19;
  return x;
}

// The line comparisons in plain code; a path derives its own and replaces them.
struct plainLines {
  // In a compact line (32 slots, filled from the front): -1 when `rem` is
  // there, else the first free slot (32: none).
  static int probe16(const uint16_t* slots, uint16_t rem) {
    for (int s = 0; s < seenSet::kRemaindersPerLine; ++s) {
      if (slots[s] == rem) return -1;
      if (slots[s] == 0) return s;
    }
    return seenSet::kRemaindersPerLine;
  }
  // Of a wide line's 16 slots: those equal to v (bit s for slot s), and the free ones.
  static void lineMasks(const uint32_t* slots, uint32_t v, unsigned& eq, unsigned& free) {
    eq = free = 0;
    for (int s = 0; s < seenSet::kSlotsPerLine; ++s) {
      eq |= unsigned(slots[s] == v) << s;
      free |= unsigned(slots[s] == 0) << s;
    }
  }
};

// The line of table p where stored bits v live (a wide table probes on from it).
inline uint32_t homeLine(const seenPart& p, uint32_t v) { return static_cast<uint32_t>(uint64_t{v} >> p.shift); }

inline uint32_t* lineAt(const seenPart& p, uint32_t line) { return p.lines + size_t{line} * seenSet::kSlotsPerLine; }

inline uint16_t* line16(const seenPart& p, uint32_t line) { return reinterpret_cast<uint16_t*>(lineAt(p, line)); }

// Stored bits v into their home line of compact table p if it has room (the
// caller counts it); false otherwise.
inline bool placeCompact(seenPart& p, uint32_t v) {
  const uint16_t rem = static_cast<uint16_t>(v);
  if (rem == 0) return false;
  uint16_t* slots = line16(p, homeLine(p, v));
  const int s = plainLines::probe16(slots, rem);
  if (s < 0 || s == seenSet::kRemaindersPerLine) return false;
  slots[s] = rem;
  return true;
}

// Where a key stands in its table's lines.
enum class inLines { found, absent, askStash };

// Lookup of mixed key h in its table; a compact table sends a key whose home
// line is full, or whose low 16 bits are 0, on to the stash.
template <class L>
inline inLines lookUp(const seenPart& p, uint64_t h) {
  const uint32_t v = static_cast<uint32_t>(h);
  if (v == 0) return p.hasZero ? inLines::found : inLines::absent;
  if (p.compact) {
    const uint16_t rem = static_cast<uint16_t>(v);
    if (rem == 0) return inLines::askStash;
    const int s = L::probe16(line16(p, homeLine(p, v)), rem);
    return s < 0 ? inLines::found : s < seenSet::kRemaindersPerLine ? inLines::absent : inLines::askStash;
  }
  for (uint32_t line = homeLine(p, v);; line = (line + 1) & p.lineMask) {
    unsigned eq, free;
    L::lineMasks(lineAt(p, line), v, eq, free);
    if (eq) return inLines::found;
    if (free) return inLines::absent;
  }
}

// The insert of mixed key h into the set's tables `parts`: false when it was
// there. A new key is recorded while its table is under its limit. `set` gives
// a table room when it is at its limit, or says that the table is being
// rebuilt and takes the key aside (atLimit(i), then insertAside(i, h)), and
// looks for and records what its lines cannot hold (stashInsert(i, h)).
template <class L, class Set>
inline bool insertMixed(seenPart* parts, uint64_t h, Set& set) {
  const int i = static_cast<int>(h >> 32);
  seenPart& p = parts[i];
  const uint32_t v = static_cast<uint32_t>(h);
  if (v == 0) {
    if (p.hasZero) return false;
    p.hasZero = true;
    return true;
  }
  if (p.used >= p.limit && set.atLimit(i)) return set.insertAside(i, h);
  if (p.compact) {
    const uint16_t rem = static_cast<uint16_t>(v);
    if (rem != 0) {
      uint16_t* slots = line16(p, homeLine(p, v));
      const int s = L::probe16(slots, rem);
      if (s < 0) return false;
      if (s < seenSet::kRemaindersPerLine) {
        if (p.used < p.limit) {
          slots[s] = rem;
          ++p.used;
        }
        return true;
      }
    }
    return set.stashInsert(i, h);
  }
  for (uint32_t line = homeLine(p, v);; line = (line + 1) & p.lineMask) {
    uint32_t* slots = lineAt(p, line);
    unsigned eq, free;
    L::lineMasks(slots, v, eq, free);
    if (eq) return false;
    if (free) {
      if (p.used < p.limit) {
        slots[__builtin_ctz(free)] = v;
        ++p.used;
      }
      return true;
    }
  }
}

} // namespace
