#include "app/splitSearch.h"

#include <algorithm>
#include <chrono>

long long steadyMsClock::nowMs() {
  if ((calls_++ & 15u) == 0) {
    const auto t = std::chrono::steady_clock::now().time_since_epoch();
    last_ = std::chrono::duration_cast<std::chrono::milliseconds>(t).count();
  }
  return last_;
}

rollWindow lastRolls(const std::vector<int>& rolls) {
  rollWindow w;
  std::copy(rolls.end() - kRollWindow, rolls.end(), w.begin());
  return w;
}

seekPlan planSeek(size_t rolls, size_t betCount) {
  if (rolls < static_cast<size_t>(kRollWindow)) return seekPlan::stop;
  if (betCount <= 1) return seekPlan::refreshOnly;
  return seekPlan::search;
}

uint64_t betMask(const std::vector<int>& bets) {
  uint64_t m = 0;
  for (int b : bets) m |= uint64_t{1} << b;
  return m;
}

uint32_t hitBits(const rollWindow& rolls, uint64_t set) {
  uint32_t h = 0;
  for (int i = 0; i < kRollWindow; ++i) h |= static_cast<uint32_t>((set >> rolls[i]) & 1u) << i;
  return h;
}

std::vector<bool> hitSequence(const rollWindow& rolls, uint64_t set) {
  const uint32_t h = hitBits(rolls, set);
  std::vector<bool> bits(kRollWindow);
  for (int i = 0; i < kRollWindow; ++i) bits[i] = (h >> i) & 1u;
  return bits;
}

namespace {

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
        lo = std::min(lo, w);
        hi = std::max(hi, w);
        if (k >= 3) lo3 = std::min(lo3, w), hi3 = std::max(hi3, w);
        if (k == 6) at6 = w;
      }
      b[v] = {int8_t(w), int8_t(lo), int8_t(hi), int8_t(lo3), int8_t(hi3), int8_t(at6)};
    }
  }
};
constexpr walkTable kWalk;

enum band { wideSwing, edge, innerEdge, none };

band bandOf(int u) {
  if (static_cast<unsigned>(u - 15) <= 22u) return wideSwing;
  if (static_cast<unsigned>(u - 7) <= 7u) return edge;
  if (static_cast<unsigned>(u - 1) <= 5u) return innerEdge;
  return none;
}

inline int judge(uint32_t hits, band test) {
  const byteWalk& a = kWalk.b[hits & 255u];
  const byteWalk& b = kWalk.b[(hits >> 8) & 255u];
  const byteWalk& c = kWalk.b[(hits >> 16) & 255u];
  const int w8 = a.net, w16 = w8 + b.net, last = w16 + c.net;
  const int lo = std::min<int>({a.lo, w8 + b.lo, w16 + c.lo});
  const int hi = std::max<int>({a.hi, w8 + b.hi, w16 + c.hi});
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
  explicit hitTable(const rollWindow& rolls) {
    uint32_t at[40] = {};
    for (int i = 0; i < kRollWindow; ++i) at[rolls[i]] |= uint32_t{1} << i;
    for (int k = 0; k < 5; ++k) {
      t_[k][0] = 0;
      for (int v = 1; v < 256; ++v) t_[k][v] = t_[k][v & (v - 1)] | at[8 * k + lowBit(v)];
    }
  }
  uint32_t operator()(uint64_t set) const {
    return t_[0][set & 255u] | t_[1][(set >> 8) & 255u] | t_[2][(set >> 16) & 255u] |
           t_[3][(set >> 24) & 255u] | t_[4][(set >> 32) & 255u];
  }

private:
  static int lowBit(int v) { return __builtin_ctz(static_cast<unsigned>(v)); }
  uint32_t t_[5][256];
};

} // namespace

int judgeHits(uint32_t hits, int u) { return judge(hits, bandOf(u)); }

splitChoice searchSplit(const rollWindow& rolls, const std::vector<int>& bets, seenSet& seen,
                        mtBatch& rng, msClock& clock, const std::function<void()>& afterStart) {
  const int u = static_cast<int>(bets.size());
  const uint64_t mask = betMask(bets);
  const band test = bandOf(u);
  const hitTable hits(rolls);

  // Each candidate is drawn one pass early so that its seen-set slot comes in
  // from memory while the one before is judged. The draws stay in stream order;
  // when the search ends, those of the unused candidate are given back.
  const auto drawAhead = [&](mtBatch::mark& before) {
    before = rng.where();
    const uint64_t set = drawSet(rng, 600); // a rewind reaches one block back
    if (set == 0) rng.rewind(before);
    else seen.prefetch(set);
    return set;
  };

  splitChoice best;
  int score = 37;
  const long long start = clock.nowMs();
  if (afterStart) afterStart();
  mtBatch::mark beforeNext;
  uint64_t next = drawAhead(beforeNext);
  for (;;) {
    const long long elapsed = clock.nowMs() - start;
    if (!((elapsed <= 180 && u != 37) || best.cnj == 0)) {
      rng.rewind(beforeNext);
      break;
    }

    const uint64_t set = next != 0 ? next : drawSet(rng);
    next = drawAhead(beforeNext);
    const int in = count37(set & mask);
    const int out = u - in;
    if (in == 0 || out == 0) continue; // never judged, never seen
    if (!seen.insert(set)) continue;
    ++best.judged;

    // Element 0 is offered before element 1; only a strictly smaller counter wins.
    const auto offer = [&](int counter) {
      if (counter < score) {
        score = counter;
        best.cnj = set;
        best.countg[0] = out;
        best.countg[1] = in;
      }
    };
    const int offers = judge(hits(set), test);
    if (offers & 1) offer(out);
    if (offers & 2) offer(in);
    if (clock.nowMs() - start > 800) offer(in);
  }
  return best;
}
