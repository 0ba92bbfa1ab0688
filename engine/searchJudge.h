#pragma once
// The judgement of a candidate split, shared by the search of every
// instruction-set path. Everything here has internal linkage (an unnamed
// namespace, no library templates), so the linker cannot keep one path's
// wide-instruction copy for the others.
#include <cstdint>

#include "engine/rollWindow.h"
#include "engine/seenLine.h"

namespace {

inline int minOf(int a, int b) { return a < b ? a : b; }
inline int maxOf(int a, int b) { return a > b ? a : b; }

// The walk over the 8 steps of one byte of a hit sequence (bit 0 first).
struct byteWalk {
  int8_t net;      // walk after all 8 steps
  int8_t lo, hi;   // extremes after steps 1..8
  int8_t lo3, hi3; // extremes after steps 3..8: in the last byte, the last three candles
  int8_t at6;      // walk after step 6: in the last byte, the close before the last
};

struct walkTable {
  byteWalk b[256];
  constexpr walkTable() : b() {
    for (int v = 0; v < 256; ++v) {
      int w = 0, lo = 8, hi = -8, lo3 = 8, hi3 = -8, at6 = 0;
      for (int k = 1; k <= 8; ++k) {
        w += (v >> (k - 1)) & 1 ? 1 : -1;
        lo = lo < w ? lo : w;
        hi = hi > w ? hi : w;
        if (k >= 3) lo3 = lo3 < w ? lo3 : w, hi3 = hi3 > w ? hi3 : w;
        if (k == 6) at6 = w;
      }
      b[v] = {int8_t(w), int8_t(lo), int8_t(hi), int8_t(lo3), int8_t(hi3), int8_t(at6)};
    }
  }
};
constexpr walkTable kWalk;

enum band { wideSwing, edge, innerEdge, none };

inline band bandOf(int u) {
  if (static_cast<unsigned>(u - 15) <= 22u) return wideSwing;
  if (static_cast<unsigned>(u - 7) <= 7u) return edge;
  if (static_cast<unsigned>(u - 1) <= 5u) return innerEdge;
  return none;
}

// Bit 0: the test offers element 0 (outside); bit 1: element 1 (inside).
inline int judge(uint32_t hits, band test) {
  const byteWalk& a = kWalk.b[hits & 255u];
  const byteWalk& b = kWalk.b[(hits >> 8) & 255u];
  const byteWalk& c = kWalk.b[(hits >> 16) & 255u];
  const int w8 = a.net, w16 = w8 + b.net, last = w16 + c.net;
  const int lo = minOf(minOf(a.lo, w8 + b.lo), w16 + c.lo);
  const int hi = maxOf(maxOf(a.hi, w8 + b.hi), w16 + c.hi);
  const int range = hi - lo;
  switch (test) {
  case wideSwing: // prev > last compares the walk after steps 22 and 24
    return range > 12 && c.at6 > c.net && c.hi3 - c.lo3 > 4 ? 3 : 0;
  case edge:
    return range <= 3 ? int(last == lo) | int(last == hi) << 1 : 0;
  case innerEdge:
    return range <= 3 ? int(last == lo + 1) | int(last == hi - 1) << 1 : 0;
  case none:
    break;
  }
  return 0;
}

// Hit sequence from a set through one lookup per byte of the set: entry v of
// byte k is the positions of the window that hold a number 8k + j with bit j of v.
class hitTable {
public:
  explicit hitTable(const int* rolls) {
    uint32_t at[40] = {};
    for (int i = 0; i < kRollWindow; ++i) at[rolls[i]] |= uint32_t{1} << i;
    for (int k = 0; k < 5; ++k) {
      t_[k][0] = 0;
      for (int v = 1; v < 256; ++v) t_[k][v] = t_[k][v & (v - 1)] | at[8 * k + __builtin_ctz(unsigned(v))];
    }
  }
  uint32_t operator()(uint64_t set) const {
    return t_[0][set & 255u] | t_[1][(set >> 8) & 255u] | t_[2][(set >> 16) & 255u] |
           t_[3][(set >> 24) & 255u] | t_[4][(set >> 32) & 255u];
  }

private:
  uint32_t t_[5][256];
};

// Set bits of a 37-bit mask. (Written out: without a popcount instruction in
// the portable build, __builtin_popcountll is a library call.)
inline int count37(uint64_t m) {
  m = m - ((m >> 1) & 0x5555555555555555ull);
  m = (m & 0x3333333333333333ull) + ((m >> 2) & 0x3333333333333333ull);
  m = (m + (m >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<int>((m * 0x0101010101010101ull) >> 56);
}

// probe16's answer from masks of a compact line's equal and free slots, `bits`
// mask bits a slot.
inline int probeAnswer(uint64_t eq, uint64_t free, int bits) {
  if (eq) return -1;
  return free ? __builtin_ctzll(free) / bits : 32;
}

// The pieces a path gives the search (searchPath.inc), in plain code, with
// the seen set's line comparisons (plainLines); a path derives its own and
// replaces those it does better.
struct plainPieces : plainLines {
  // res[j] = out[j] % 37 for the 624 outputs of a block.
  static void residues(const uint32_t* out, uint8_t* res) {
    for (int j = 0; j < 624; ++j) res[j] = static_cast<uint8_t>(out[j] % 37u);
  }
  // Set bits of a 37-bit mask.
  static int popcount(uint64_t m) { return count37(m); }
  // The bits of 18 residues, OR-ed.
  static uint64_t or18(const uint8_t* r) {
    uint64_t set = 0;
    for (int k = 0; k < 18; ++k) set |= uint64_t{1} << r[k];
    return set;
  }
  // Takes further draws r[n], r[n + 1], ... (below r[limit]) while fewer than
  // 18 different numbers are set, if the path has a faster way than one at a
  // time; the search takes the rest one at a time.
  static void finish(uint64_t&, const uint8_t*, int&, int) {}
};

} // namespace
