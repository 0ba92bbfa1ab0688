#include "engine/seenSet.h"
#include "engine/splitSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <unordered_set>

#include "engine/bets.h"
#include "chart/ohlcs.h"
#include "tests/engineTools.h"
#include "tests/onPath.h"
#include "tests/referenceSearch.h"
#include "tests/seenContains.h"

namespace {

// Time as a function of how many candidates have been judged so far, that is
// of the size of the seen set the search fills.
class judgedClock : public msClock {
public:
  judgedClock(std::function<size_t()> judged, std::function<long long(size_t)> at)
      : judged_(std::move(judged)), at_(std::move(at)) {}
  long long read(long long&) override { return at_(judged_()); }

private:
  std::function<size_t()> judged_;
  std::function<long long(size_t)> at_;
};

// Time as a function of how often the clock has been read.
class readClock : public msClock {
public:
  explicit readClock(double msPerRead) : msPerRead_(msPerRead) {}
  long long read(long long&) override { return static_cast<long long>(reads_++ * msPerRead_); }

private:
  long long reads_ = 0;
  double msPerRead_;
};

uint32_t hitsOf(const std::string& pattern) { // '1' = in, first step first
  uint32_t h = 0;
  for (size_t i = 0; i < pattern.size(); ++i) h |= uint32_t(pattern[i] == '1') << i;
  return h;
}

std::string repeat(const std::string& s, int n) {
  std::string r;
  while (n-- > 0) r += s;
  return r;
}

int offersOf(const std::vector<bool>& hits, int u) {
  ohlcs series;
  series.toOhLcFromBin(hits);
  int mask = 0;
  for (int k : referenceOffers(series, u)) mask |= 1 << k;
  return mask;
}

struct judgedCandidate {
  uint64_t set;
  int out, in, offers;
};

// The candidates a search of a fresh stream and empty seen set judges, in order,
// judged by their candles.
std::vector<judgedCandidate> judgedInOrder(const rollWindow& rolls, const std::vector<int>& bets,
                                           size_t n) {
  mtBatch rng;
  std::unordered_set<uint64_t> seen;
  std::vector<judgedCandidate> list;
  while (list.size() < n) {
    const uint64_t set = drawSet(rng);
    const std::vector<int> c = splitCounts(bets, set);
    if (c[0] == 0 || c[1] == 0 || !seen.insert(set).second) continue;
    list.push_back({set, c[0], c[1], offersOf(hitSequence(rolls, set), static_cast<int>(bets.size()))});
  }
  return list;
}

rollWindow randomWindow(std::mt19937& g, int pool) {
  std::vector<int> numbers = freshBets();
  std::shuffle(numbers.begin(), numbers.end(), g);
  rollWindow w;
  for (int& r : w) r = numbers[g() % pool];
  return w;
}

std::vector<int> randomBets(std::mt19937& g, int u) {
  std::vector<int> numbers = freshBets();
  std::shuffle(numbers.begin(), numbers.end(), g);
  numbers.resize(u);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// The search and the plain one side by side on one history, each with its own
// stream and seen set: press() runs one of each and checks that they chose,
// counted, judged and drew alike (call it through ASSERT_NO_FATAL_FAILURE).
struct sideBySide {
  sideBySide(const rollWindow& w, const std::vector<int>& h, seenSet& s, referenceSeen& plain)
      : window(w), history(h), seen(s), plainSeen(plain) {}

  const rollWindow& window;
  const std::vector<int>& history;
  seenSet& seen;
  referenceSeen& plainSeen;
  mtBatch rng;
  countedMt plainRng;
  std::vector<bool> plainCnj;
  std::vector<int> plainCountg;
  ohlcs series; // the plain search's candles of its choice
  splitChoice fast;
  long long judged = 0; // by the last press

  void press(const std::vector<int>& bets, msClock& fastClock, msClock& plainClock) {
    fast = searchSplit(window, bets, seen, rng, fastClock);
    judged = referenceSearch(history, bets, plainCnj, plainCountg, plainSeen, plainRng, plainClock, series);
    ASSERT_EQ(fast.cnj, maskOf(plainCnj));
    ASSERT_EQ(std::vector<int>(fast.countg, fast.countg + 2), plainCountg);
    ASSERT_EQ(fast.judged, judged);
    ASSERT_EQ(rng.drawn(), plainRng.drawn);
  }
};

} // namespace

TEST(SplitSearch, FirstCandidateOfAFreshStream) {
  mtBatch rng;
  EXPECT_EQ(drawSet(rng), betMask({0, 2, 3, 4, 5, 6, 10, 11, 12, 13, 16, 21, 22, 27, 28, 30, 34, 36}));
  EXPECT_EQ(rng.drawn(), 21u);
}

TEST(SplitSearch, LastRollsAndHitSequence) {
  std::vector<int> history = {36, 36, 36, 36, 36, 36};
  for (int i = 0; i < 24; ++i) history.push_back(i);
  const rollWindow w = lastRolls(history);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[23], 23);
  const uint64_t set = betMask({0, 2, 3, 23, 36});
  EXPECT_EQ(hitBits(w, set), 0x80000du);
  const std::vector<bool> seq = hitSequence(w, set);
  std::vector<bool> expected(24);
  expected[0] = expected[2] = expected[3] = expected[23] = true;
  EXPECT_EQ(seq, expected);
}

TEST(SplitSearch, PlanSeek) {
  struct Case {
    size_t rolls, bets;
    seekPlan plan;
  } cases[] = {
      {0, 37, seekPlan::stop},        {23, 37, seekPlan::stop},        {23, 1, seekPlan::stop},
      {24, 1, seekPlan::refreshOnly}, {90, 0, seekPlan::refreshOnly},  {24, 2, seekPlan::search},
      {30, 37, seekPlan::search},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rolls) + " rolls, " + std::to_string(c.bets) + " bets");
    EXPECT_EQ(planSeek(c.rolls, c.bets), c.plan);
  }
}

TEST(SplitSearch, JudgeWalkExamples) {
  struct Case {
    const char* name;
    int u;
    std::string hits;
    int offers;
  } cases[] = {
      {"edge, in first: ends at its low", 10, repeat("10", 12), 1},
      {"edge, out first: ends at its high", 10, repeat("01", 12), 2},
      {"edge, band's low end", 7, repeat("10", 12), 1},
      {"edge, range 3", 14, repeat("111000", 4), 1},
      {"edge, range 4", 10, repeat("11110000", 3), 0},
      {"inner edge, both", 4, repeat("1001", 6), 3},
      {"inner edge, band's ends", 6, repeat("1001", 6), 3},
      {"inner edge, two bets", 2, repeat("1001", 6), 3},
      {"inner edge, ends at its low", 4, repeat("10", 12), 2},
      {"wide swing, rise of 19 then fall of 5", 20, repeat("1", 19) + repeat("0", 5), 3},
      {"wide swing, full list", 37, repeat("1", 19) + repeat("0", 5), 3},
      {"wide swing, band's low end", 15, repeat("1", 14) + repeat("0", 10), 3},
      {"wide swing, range 12", 20, repeat("1", 13) + repeat("0", 11), 0},
      {"wide swing, last step up", 20, repeat("1", 19) + "0000" + "1", 0},
      {"wide swing, last three candles span 4", 20, repeat("1", 19) + "1000" + "0", 0},
      {"wide swing needs 15 bets", 14, repeat("1", 19) + repeat("0", 5), 0},
      {"edge needs 7 bets", 6, repeat("111000", 4), 0},
      {"no band above 37", 38, repeat("1", 19) + repeat("0", 5), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(judgeHits(hitsOf(c.hits), c.u), c.offers);
  }
}

TEST(SplitSearch, JudgeAgreesWithTheCandles) {
  std::mt19937 g(17);
  std::vector<uint32_t> hits;
  for (int i = 0; i < 20000; ++i) hits.push_back(g() & 0xffffffu);
  // Walks held in a narrow band are rare among random ones.
  const std::string narrow[] = {"10", "01", "1001", "0110", "110", "001", "1100", "0011"};
  for (const std::string& s : narrow)
    for (int shift = 0; shift < 6; ++shift)
      hits.push_back(hitsOf((repeat(s, 24) + repeat("1", shift)).substr(shift, 24)));
  for (int u = 0; u <= 38; ++u) {
    SCOPED_TRACE(u);
    for (uint32_t h : hits) {
      std::vector<bool> seq(24);
      for (int i = 0; i < 24; ++i) seq[i] = (h >> i) & 1u;
      ASSERT_EQ(judgeHits(h, u), offersOf(seq, u)) << std::hex << h;
    }
  }
}

TEST(SplitSearch, FullListEndsAtFirstWideSwing) {
  std::mt19937 g(23);
  const rollWindow rolls = randomWindow(g, 37);
  const std::vector<judgedCandidate> list = judgedInOrder(rolls, freshBets(), 100000);
  const auto first = std::find_if(list.begin(), list.end(), [](const judgedCandidate& c) { return c.offers != 0; });
  ASSERT_NE(first, list.end());

  seenSet seen;
  mtBatch rng;
  judgedClock clock([&] { return seen.size(); }, [](size_t) { return 0; });
  const splitChoice choice = searchSplit(rolls, freshBets(), seen, rng, clock);
  EXPECT_EQ(choice.cnj, first->set);
  EXPECT_EQ(choice.countg[0], 19);
  EXPECT_EQ(choice.countg[1], 18);
  EXPECT_EQ(choice.judged, first - list.begin() + 1);
}

TEST(SplitSearch, EarlyPassIsReplacedByALaterSmallerCounter) {
  // Results from a small pool make walks that stay in a narrow band.
  std::mt19937 g(29);
  const std::vector<int> bets = {1, 4, 8, 12, 17, 20, 25, 29, 33, 36};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const rollWindow rolls = randomWindow(g, 3);
    const std::vector<judgedCandidate> list = judgedInOrder(rolls, bets, 3000);
    const auto offered = [](const judgedCandidate& c) {
      return std::min(c.offers & 1 ? c.out : 99, c.offers & 2 ? c.in : 99);
    };
    const auto firstPass = std::find_if(list.begin(), list.end(), [](const judgedCandidate& c) { return c.offers != 0; });
    if (firstPass == list.end()) continue;
    const auto better = std::find_if(firstPass, list.end(), [&](const judgedCandidate& c) {
      return offered(c) < offered(*firstPass);
    });
    if (better == list.end()) continue;
    SCOPED_TRACE(attempt);

    // The first pass comes 50 ms in; time stays at 180 ms until `better` has
    // been judged and is 181 ms from then on.
    const size_t pass = firstPass - list.begin(), last = better - list.begin();
    seenSet seen;
    mtBatch rng;
    judgedClock clock([&] { return seen.size(); }, [&](size_t judged) {
      return judged == 0 ? 0 : judged <= pass ? 50 : judged <= last ? 180 : 181;
    });
    const splitChoice choice = searchSplit(rolls, bets, seen, rng, clock);

    auto expected = list.begin();
    for (auto c = list.begin(); c != list.begin() + last + 1; ++c)
      if (offered(*c) < offered(*expected)) expected = c;
    EXPECT_LT(offered(*expected), offered(*firstPass));
    EXPECT_EQ(choice.judged, static_cast<long long>(last + 1));
    EXPECT_EQ(choice.cnj, expected->set);
    EXPECT_EQ(choice.countg[0], expected->out);
    EXPECT_EQ(choice.countg[1], expected->in);
    return;
  }
  FAIL() << "no roll window with an early pass and a later smaller counter";
}

TEST(SplitSearch, LateFallbackTakesTheFirstCandidateJudgedAfter800Ms) {
  // One number throughout: every walk runs straight up or down, so no candidate
  // ever passes the inner-edge test.
  rollWindow rolls;
  rolls.fill(17);
  const std::vector<int> bets = {5, 30};
  const std::vector<judgedCandidate> list = judgedInOrder(rolls, bets, 1000);
  for (const judgedCandidate& c : list) ASSERT_EQ(c.offers, 0);

  for (size_t before : {0, 1, 700}) {
    SCOPED_TRACE(before);
    seenSet seen;
    mtBatch rng;
    judgedClock clock([&] { return seen.size(); },
                      [&](size_t judged) { return judged == 0 ? 0 : judged <= before ? 800 : 801; });
    const splitChoice choice = searchSplit(rolls, bets, seen, rng, clock);
    EXPECT_EQ(choice.judged, static_cast<long long>(before + 1));
    EXPECT_EQ(choice.cnj, list[before].set);
    EXPECT_EQ(choice.countg[0], 1);
    EXPECT_EQ(choice.countg[1], 1);
  }
}

TEST(SplitSearch, AClockIsAskedAgainOnlyOnceTheReadingsItRepeatsAreUsed) {
  struct counting : msClock {
    long long asked = 0;
    long long read(long long& repeats) override {
      repeats = 2;
      return ++asked;
    }
    void again() { forget(); }
  } clock;
  std::vector<long long> got;
  for (int k = 0; k < 7; ++k) got.push_back(clock.nowMs());
  EXPECT_EQ(got, (std::vector<long long>{1, 1, 1, 2, 2, 2, 3}));
  clock.again();
  EXPECT_EQ(clock.nowMs(), 4);
  EXPECT_EQ(clock.asked, 4);
}

TEST(SplitSearch, RepeatedSearchesNeverShowASplitTwice) {
  std::mt19937 g(31);
  const rollWindow rolls = randomWindow(g, 37);
  const std::vector<int> bets = randomBets(g, 20);
  seenSet seen;
  mtBatch rng;
  readClock clock(0.5);
  std::unordered_set<uint64_t> shown;
  for (int press = 0; press < 300; ++press) {
    const size_t before = seen.size();
    const splitChoice choice = searchSplit(rolls, bets, seen, rng, clock);
    ASSERT_TRUE(shown.insert(choice.cnj).second) << "press " << press;
    ASSERT_EQ(seen.size(), before + choice.judged);
    ASSERT_TRUE(seenContains(seen, choice.cnj));
  }
}

// The fast search against the plain one, search after search on shared state as
// the middle button and the arrows use it, over every band of bet counts, on
// every instruction-set path.
class SplitSearchOnPath : public onPath {};
ZUNO_ON_EVERY_PATH(SplitSearchOnPath);

TEST_P(SplitSearchOnPath, SameChoicesAsThePlainSearch) {
  std::mt19937 g(37);
  const int counts[] = {37, 36, 30, 20, 15, 14, 10, 7, 6, 4, 3, 2};
  int cases = 0;
  for (int u : counts) {
    for (int pool : {37, 6, 3}) {
      SCOPED_TRACE("u " + std::to_string(u) + ", pool " + std::to_string(pool));
      std::vector<int> history(6, 36);
      const rollWindow window = randomWindow(g, pool);
      history.insert(history.end(), window.begin(), window.end());
      std::vector<int> bets = randomBets(g, u);

      seenSet seen;
      referenceSeen plainSeen;
      sideBySide pair(window, history, seen, plainSeen);
      // Both clocks run on judged candidates for odd cases, on clock reads for even ones.
      const auto at = [](size_t judged) { return static_cast<long long>(judged / 4); };
      std::unique_ptr<msClock> fastClock, plainClock;
      if (++cases % 2) {
        fastClock = std::make_unique<judgedClock>([&] { return seen.size(); }, at);
        plainClock = std::make_unique<judgedClock>([&] { return plainSeen.size(); }, at);
      } else {
        fastClock = std::make_unique<readClock>(0.1);
        plainClock = std::make_unique<readClock>(0.1);
      }

      for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        ASSERT_NO_FATAL_FAILURE(pair.press(bets, *fastClock, *plainClock));
        ASSERT_EQ(seen.size(), plainSeen.size());
        for (const auto& entry : plainSeen) {
          ASSERT_TRUE(entry.second);
          ASSERT_TRUE(seenContains(seen, maskOf(entry.first)));
        }
        ohlcs chosen;
        chosen.toOhLcFromBin(hitSequence(window, pair.fast.cnj));
        ASSERT_EQ(chosen.ohlc, pair.series.ohlc);
        // The next press works on one side of this split, as an arrow would.
        if (press == 1) narrowDown(bets, pair.fast.cnj, pair.plainCountg);
        if (bets.size() < 2) break;
      }
    }
  }
}

// Tables kept small (nothing expected ahead) fill their lines to the growth
// limit, so every slot of a line is used by the path's own lookup and insert.
TEST_P(SplitSearchOnPath, RecordsEveryJudgedSplitInFullLines) {
  std::mt19937 g(41);
  const rollWindow rolls = randomWindow(g, 37);
  const std::vector<int> bets = randomBets(g, 20);
  seenSet seen(seenSet::defaultBound(), 1);
  mtBatch rng;
  readClock clock(0.5);
  size_t judged = 0;
  for (int press = 0; press < 300; ++press) judged += searchSplit(rolls, bets, seen, rng, clock).judged;
  ASSERT_EQ(seen.size(), judged);
  ASSERT_LT(seen.bytes(), judged * 10); // the lines were full, not spread thin
  for (const judgedCandidate& c : judgedInOrder(rolls, bets, judged)) ASSERT_TRUE(seenContains(seen, c.set));
}

// With no memory for the seen set's tables (none at all, or growth refused
// later) the searches go on, judging and choosing, and record what they can.
TEST_P(SplitSearchOnPath, GoesOnWhenTheSeenSetGetsNoMemory) {
  std::mt19937 g(43);
  const rollWindow rolls = randomWindow(g, 37);
  const std::vector<int> bets = randomBets(g, 20);
  for (long maps : {0L, 40L}) {
    SCOPED_TRACE(std::to_string(maps) + " maps allowed");
    seenSet seen(seenSet::defaultBound(), 1);
    mtBatch rng;
    readClock clock(0.5);
    seenSet::options refusing;
    refusing.mapsAllowed = maps;
    seen.setOptions(refusing);
    long long judged = 0;
    for (int press = 0; press < 100; ++press) {
      const splitChoice choice = searchSplit(rolls, bets, seen, rng, clock);
      ASSERT_NE(choice.cnj, 0u) << press;
      judged += choice.judged;
    }
    EXPECT_EQ(seen.size() == 0, maps == 0) << seen.size();
    EXPECT_LT(seen.size(), static_cast<size_t>(judged));
  }
}

// The same on a seen set of compact lines, where a third of the candidates
// find their home line full (filled beforehand with other keys) and go to the
// stash, a fifth were seen before the first press, and two tables filled
// nearly to their limit double in place: one inside the first search, the
// other in the idle time after it.
TEST_P(SplitSearchOnPath, SameChoicesAsThePlainSearchOnCompactLines) {
  std::mt19937 g(47);
  std::vector<int> history(6, 36);
  const rollWindow window = randomWindow(g, 37);
  history.insert(history.end(), window.begin(), window.end());
  const std::vector<int> bets = randomBets(g, 20);

  seenSet seen(size_t{1} << 30, 1); // nothing expected ahead: growth only as needed
  seen.reserve(size_t{16} << 20);   // compact lines from the start
  ASSERT_TRUE(seen.parts()[0].compact);
  referenceSeen plainSeen;
  const auto plainKey = [](uint64_t set) {
    std::vector<bool> key(37);
    for (int n = 0; n < 37; ++n) key[n] = (set >> n) & 1u;
    return key;
  };
  const auto addOther = [&](uint64_t key) {
    seen.insert(key);
    if (__builtin_popcountll(key) == 18) plainSeen[plainKey(key)] = true; // a split it could draw
  };
  std::mt19937 fill(53);
  // Table 1 to 64 short of its limit: what reserve() leaves for a search
  // expecting nothing, so the search's own inserts make it double. Table 0
  // further short, so that it doubles after the first search, ahead of need.
  const uint32_t limit = seen.parts()[0].limit;
  for (uint64_t part : {0, 1})
    while (seen.parts()[part].used < limit - (part ? 64 : 300))
      addOther(unmix(part << 32 | (fill() & (fill() % 50 ? ~0u : 0xffff0000u))));
  mtBatch ahead;
  for (int c = 0; c < 20000; ++c) {
    const uint64_t set = drawSet(ahead);
    if (c % 5 == 0) {
      seen.insert(set);
      plainSeen[plainKey(set)] = true;
    }
    if (c % 3 != 0) continue;
    const uint64_t h = seenSet::mix(set);
    for (int k = 0; k < seenSet::kRemaindersPerLine; ++k) {
      const uint64_t other = unmix((h & ~uint64_t{0xffff}) | (1 + fill() % 0xfffe));
      if (other != set) addOther(other);
    }
  }
  const size_t stashedBefore = seen.stashed();
  const size_t sizeBefore = seen.size(), plainBefore = plainSeen.size();

  sideBySide pair(window, history, seen, plainSeen);
  readClock fastClock(0.02), plainClock(0.02);
  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    ASSERT_NO_FATAL_FAILURE(pair.press(bets, fastClock, plainClock));
    ASSERT_EQ(seen.size() - sizeBefore, plainSeen.size() - plainBefore);
  }
  for (const auto& entry : plainSeen) ASSERT_TRUE(seenContains(seen, maskOf(entry.first)));
  EXPECT_GT(seen.stashed(), stashedBefore + 100); // the search's own keys went there
  for (int part : {0, 1}) EXPECT_EQ(seen.parts()[part].lineMask + 1, 2 * seenSet::kCompactLines) << part;
}

// A set at its bound (the smallest with compact lines): every table as big as
// it may be, filled with keys of other sizes than 18 numbers (never drawn, so
// the plain search needs none of them).
const seenSet& atTheBound() {
  static const seenSet* const set = [] {
    auto* s = new seenSet(size_t{256} << 20, 1000);
    std::mt19937_64 fill(59);
    for (int round = 0; round < 200 && !tablesAtTheirLargest(*s); ++round) {
      for (int i = 0; i < 500000; ++i) {
        const uint64_t key = unmix(fill() % seenSet::kParts << 32 | static_cast<uint32_t>(fill()));
        if (__builtin_popcountll(key) != 18) s->insert(key);
      }
      s->sawSearch(250000);
      s->growAhead();
    }
    return s;
  }();
  return *set;
}

// A fifth of a fresh stream's first 20000 candidates (4000), seen by both
// sets before the first press.
void seeAFifthOfTheFirstCandidates(seenSet& seen, referenceSeen& plainSeen) {
  mtBatch ahead;
  for (int c = 0; c < 20000; ++c) {
    const uint64_t set = drawSet(ahead);
    if (c % 5 != 0) continue;
    seen.insert(set);
    std::vector<bool> key(37);
    for (int n = 0; n < 37; ++n) key[n] = (set >> n) & 1u;
    plainSeen[key] = true;
  }
}

// The fast and the plain search side by side on a copy of `filled`, a fifth
// of the first candidates seen before the first press and tables 0 to 3 full;
// 3 presses. Returns the candidates judged; `sizeBefore`: the copy's entries
// before the presses.
long long pressesAtTheBound(seenSet& seen, referenceSeen& plainSeen, size_t& sizeBefore) {
  std::mt19937 g(61);
  std::vector<int> history(6, 36);
  const rollWindow window = randomWindow(g, 37);
  history.insert(history.end(), window.begin(), window.end());
  const std::vector<int> bets = randomBets(g, 20);
  // Tables 0 to 3 are filled nearly to their limit before the candidates seen
  // come, so that some of those go to the stash, then to their limit.
  std::mt19937 fill(67);
  const auto fillTo = [&](uint32_t short_) {
    for (uint64_t part : {0, 1, 2, 3})
      while (seen.parts()[part].used + short_ < seen.parts()[part].limit) {
        const uint64_t key = unmix(part << 32 | (fill() & (fill() % 50 ? ~0u : 0xffff0000u)));
        if (__builtin_popcountll(key) != 18) seen.insert(key);
      }
  };
  fillTo(400);
  seeAFifthOfTheFirstCandidates(seen, plainSeen);
  fillTo(0);
  sizeBefore = seen.size();

  sideBySide pair(window, history, seen, plainSeen);
  readClock fastClock(0.02), plainClock(0.02);
  long long judged = 0;
  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    pair.press(bets, fastClock, plainClock);
    if (testing::Test::HasFatalFailure()) return judged;
    judged += pair.judged;
  }
  return judged;
}

// The same at the seen set's bound: a full table's candidate whose home line
// is full and whose bit in the stash's filter is clear is judged new without a
// read of the stash, the others are looked up as before; and the same with a
// filter that lets every key through.
TEST_P(SplitSearchOnPath, SameChoicesAsThePlainSearchAtTheBound) {
  ASSERT_TRUE(tablesAtTheirLargest(atTheBound()));
  for (bool stashFilter : {true, false}) {
    SCOPED_TRACE(stashFilter);
    seenSet seen(atTheBound());
    seenSet::options o;
    o.stashFilter = stashFilter;
    seen.setOptions(o);
    referenceSeen plainSeen;
    size_t sizeBefore = 0;
    const long long judgedInFull = pressesAtTheBound(seen, plainSeen, sizeBefore);
    ASSERT_FALSE(HasFatalFailure());
    // What the full tables could not take is all the set missed.
    size_t missed = 0;
    for (const auto& entry : plainSeen) missed += !seenContains(seen, maskOf(entry.first));
    EXPECT_EQ(seen.size() - sizeBefore + missed, plainSeen.size() - 4000);
    EXPECT_GT(missed, static_cast<size_t>(judgedInFull / 16));
  }
}

// The same on a set of 1 M entries (keys never drawn), as after some 250
// presses: wide tables of 32 MiB.
TEST_P(SplitSearchOnPath, SameChoicesAsThePlainSearchAtOneMillionEntries) {
  static const seenSet* const filled = [] {
    auto* s = new seenSet();
    std::mt19937_64 fill(71);
    while (s->size() < 1000000) {
      const uint64_t key = fill() & ((uint64_t{1} << 37) - 1);
      if (__builtin_popcountll(key) != 18) s->insert(key);
    }
    return s;
  }();
  std::mt19937 g(73);
  std::vector<int> history(6, 36);
  const rollWindow window = randomWindow(g, 37);
  history.insert(history.end(), window.begin(), window.end());
  std::vector<int> bets = randomBets(g, 20);
  seenSet seen(*filled);
  referenceSeen plainSeen;
  sideBySide pair(window, history, seen, plainSeen);
  readClock fastClock(0.01), plainClock(0.01);
  for (int press = 0; press < 4; ++press) {
    SCOPED_TRACE(press);
    ASSERT_NO_FATAL_FAILURE(pair.press(bets, fastClock, plainClock));
    ASSERT_EQ(seen.size(), 1000000 + plainSeen.size());
    if (press == 2) narrowDown(bets, pair.fast.cnj, pair.plainCountg);
  }
  for (const auto& entry : plainSeen) ASSERT_TRUE(seenContains(seen, maskOf(entry.first)));
}

// Tables rebuilt beside the search: every table is full when the first press
// comes, and the helper thread is held before each build until it ends, so
// that the whole press records its keys aside, looked up in the frozen lines
// (where a fifth of its first candidates already are) and in the logs; the
// next presses come while the thread builds and the search puts the tables
// in place between its bursts. Choices, counts and entries stay the plain
// search's.
TEST_P(SplitSearchOnPath, SameChoicesAsThePlainSearchWhileTablesAreRebuilt) {
  std::mt19937 g(79);
  std::vector<int> history(6, 36);
  const rollWindow window = randomWindow(g, 37);
  history.insert(history.end(), window.begin(), window.end());
  const std::vector<int> bets = randomBets(g, 20);

  seenSet seen(size_t{2} << 20, 1); // tables of at most 1024 lines
  referenceSeen plainSeen;
  seeAFifthOfTheFirstCandidates(seen, plainSeen);
  // Every table to its limit at 512 lines: the next key makes it double.
  std::mt19937 fill(83);
  for (uint64_t part = 0; part < seenSet::kParts; ++part)
    while (seen.parts()[part].used < seen.parts()[part].limit || seen.parts()[part].lineMask + 1 < 512) {
      const uint64_t key = unmix(part << 32 | fill());
      if (__builtin_popcountll(key) != 18) seen.insert(key);
    }
  for (int part = 0; part < seenSet::kParts; ++part) ASSERT_EQ(seen.parts()[part].lineMask + 1, 512u) << part;
  const size_t sizeBefore = seen.size();

  // The thread's gate, opened (and the hook gone) however the test ends.
  struct gate {
    explicit gate(seenSet& s) : seen(s) {}
    seenSet& seen;
    std::mutex m;
    std::condition_variable opened;
    bool open = false;
    int builds = 0;
    void release() {
      std::lock_guard<std::mutex> lock(m);
      open = true;
      opened.notify_all();
    }
    ~gate() {
      release();
      seen.setOptions({});
    }
  } g8(seen);
  seenSet::options held;
  held.beforeBuild = [&g8] {
    std::unique_lock<std::mutex> lock(g8.m);
    ++g8.builds;
    g8.opened.notify_all();
    g8.opened.wait(lock, [&] { return g8.open; });
  };
  seen.setOptions(held);

  sideBySide pair(window, history, seen, plainSeen);
  readClock fastClock(0.02), plainClock(0.02);
  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    ASSERT_NO_FATAL_FAILURE(pair.press(bets, fastClock, plainClock));
    if (press == 0) {
      {
        // The thread reaches its first build when it is next scheduled (on a
        // busy machine that may be after the press), and waits there: no
        // table has been built yet, so the whole press took its keys aside.
        std::unique_lock<std::mutex> lock(g8.m);
        g8.opened.wait_for(lock, std::chrono::seconds(30), [&] { return g8.builds > 0; });
        EXPECT_EQ(g8.builds, 1);
      }
      g8.release();
    }
  }
  EXPECT_EQ(seen.size() - sizeBefore, plainSeen.size() - 4000);
  for (const auto& entry : plainSeen) ASSERT_TRUE(seenContains(seen, maskOf(entry.first)));
  for (int part = 0; part < seenSet::kParts; ++part) EXPECT_EQ(seen.parts()[part].lineMask + 1, 1024u) << part;
}

// ZUNO_ISA's value against what the CPU has: a path it has is taken, a wider
// one gives the best it has, anything else the best, each but the first with a note.
TEST(SplitSearch, IsaRequestIsNoWiderThanTheCpu) {
  const isaPath best = bestIsaPath();
  struct Case {
    const char* request;
    bool noted;
  };
  std::vector<Case> cases = {{nullptr, false}, {"", false}, {"AVX2", true}, {"neon", true}, {"avx2 ", true}};
  for (isaPath p : kIsaPaths) cases.push_back({isaPathName(p), !cpuHas(p)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request ? c.request : "(none)");
    std::string note = "old";
    const isaPath got = requestedIsaPath(c.request, note);
    EXPECT_TRUE(cpuHas(got));
    const bool named = c.request && *c.request;
    if (named && !c.noted) {
      EXPECT_STREQ(isaPathName(got), c.request);
    } else {
      EXPECT_EQ(got, best);
    }
    EXPECT_EQ(note.empty(), !c.noted) << note;
    if (c.noted) {
      EXPECT_EQ(note.rfind(std::string("zuno: ZUNO_ISA=") + c.request, 0), 0u) << note;
    }
  }
}
