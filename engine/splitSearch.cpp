#include "engine/splitSearch.h"

#include <algorithm>

#include "engine/searchJudge.h"
#include "engine/isaPath.h"
#include "engine/seenSet.h"

rollWindow lastRolls(const std::vector<int>& rolls) {
  rollWindow w;
  // A shorter history would start the copy before begin(); planSeek returns stop for those.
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
  // Duplicates collapse here but still count in searchSplit's bets.size(): {3, 3} gives mask 8
  // with u = 2.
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

int judgeHits(uint32_t hits, int u) { return judge(hits, bandOf(u)); }

splitChoice searchSplit(const rollWindow& rolls, const std::vector<int>& bets, seenSet& seen,
                        mtBatch& rng, msClock& clock, const std::function<void()>& afterStart) {
  // The set is the search's until it ends, however it ends; the growth after
  // it goes on in the time the player takes to look at this split.
  struct inSearch {
    seenSet& seen;
    splitChoice best;
    ~inSearch() { seen.endSearch(static_cast<size_t>(best.judged)); }
  } hold{seen, {}};
  searchArgs args{rolls.data(), betMask(bets), static_cast<int>(bets.size()), &seen, seen.beginSearch().parts, &rng, &clock, 0};
  args.start = clock.freshMs(); // never a reading cached before the search
  if (afterStart) afterStart();
  activeKernel().search(args, hold.best);
  return hold.best;
}
