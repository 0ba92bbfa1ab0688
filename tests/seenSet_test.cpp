#include "engine/seenSet.h"
#include "engine/seenMemory.h"
#include "engine/seenStash.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

#include "tests/engineTools.h"
#include "tests/seenContains.h"

namespace {
constexpr uint64_t kKeys = (uint64_t{1} << 37) - 1;
}

TEST(SeenSet, MixIsABijectionOn37Bits) {
  std::mt19937_64 g(7);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t k = g() & kKeys;
    ASSERT_LE(seenSet::mix(k), kKeys);
    ASSERT_EQ(unmix(seenSet::mix(k)), k) << k;
  }
}

TEST(SeenSet, AgreesWithAPlainSet) {
  // Keys from a narrow range collide often, and the 32 keys whose stored bits
  // are zero take the table's special path.
  std::vector<uint64_t> keys;
  std::mt19937_64 g(11);
  for (int i = 0; i < 300000; ++i) keys.push_back(g() & (i % 2 ? kKeys : 0xfffff));
  for (uint64_t part = 0; part < 32; ++part) keys.push_back(unmix(part << 32));
  for (int i = 0; i < 1000; ++i) keys.push_back(keys[g() % keys.size()]);

  seenSet fast;
  std::unordered_set<uint64_t> plain;
  for (uint64_t k : keys) {
    ASSERT_EQ(seenContains(fast, k), plain.count(k) == 1) << k;
    ASSERT_EQ(fast.insert(k), plain.insert(k).second) << k;
    ASSERT_TRUE(seenContains(fast, k)) << k;
  }
  EXPECT_EQ(fast.size(), plain.size());
}

TEST(SeenSet, ClearEmptiesIt) {
  seenSet s;
  std::vector<uint64_t> keys;
  for (uint64_t part = 0; part < 32; ++part) keys.push_back(unmix(part << 32));
  std::mt19937_64 g(3);
  for (int i = 0; i < 50000; ++i) keys.push_back(g() & kKeys);
  for (uint64_t k : keys) s.insert(k);
  s.clear();
  EXPECT_EQ(s.size(), 0u);
  int found = 0;
  for (uint64_t k : keys) found += seenContains(s, k);
  EXPECT_EQ(found, 0);
  size_t added = 0;
  for (uint64_t k : keys) added += s.insert(k);
  EXPECT_EQ(added, std::unordered_set<uint64_t>(keys.begin(), keys.end()).size());
  EXPECT_EQ(s.size(), added);
}

TEST(SeenSet, AtMost8Point4BytesPerEntryAtOneMillion) {
  seenSet s;
  std::mt19937_64 g(5);
  while (s.size() < 1000000) s.insert(g() & kKeys);
  EXPECT_LE(static_cast<double>(s.bytes()) / s.size(), 8.4);
}

TEST(SeenSet, StopsRecordingAtItsBoundAndGivesTheMemoryBackOnClear) {
  const size_t bound = size_t{2} << 20;
  seenSet s(bound, 1000);
  ASSERT_EQ(s.bound(), bound);
  std::mt19937_64 g(13);
  std::unordered_set<uint64_t> offered;
  std::vector<uint64_t> dropped;
  while (offered.size() < 600000) {
    const uint64_t k = g() & kKeys;
    const size_t before = s.size();
    ASSERT_EQ(s.insert(k), offered.insert(k).second) << k; // new keys are new, recorded or not
    if (s.size() == before && !seenContains(s, k)) dropped.push_back(k);
  }
  EXPECT_LE(s.bytes(), bound + sizeof(seenSet));
  EXPECT_GT(s.size(), bound / 4 * 7 / 8 * 9 / 10); // the tables were filled before recording stopped
  EXPECT_EQ(s.size() + dropped.size(), offered.size());
  ASSERT_FALSE(dropped.empty());
  EXPECT_TRUE(s.insert(dropped.front())); // not recorded: judged again when drawn again

  s.clear();
  EXPECT_EQ(s.size(), 0u);
  EXPECT_LE(s.bytes(), size_t{32} * 4096 + sizeof(seenSet)); // back to the smallest tables
  for (uint64_t k : dropped) ASSERT_FALSE(seenContains(s, k));
  EXPECT_TRUE(s.insert(dropped.front()));
  EXPECT_TRUE(seenContains(s, dropped.front()));
}

// Tables past a huge page's size are mapped another way (cut to a huge-page
// boundary); they hold keys the same, and clear() still gives them back.
TEST(SeenSet, BigTablesHoldKeysAndGoBackOnClear) {
  seenSet s(seenSet::defaultBound(), 1000);
  s.reserve(size_t{20} << 20);
  ASSERT_GE(s.bytes(), size_t{32} * (size_t{2} << 20));
  for (int i = 0; i < seenSet::kParts; ++i)
    ASSERT_EQ(reinterpret_cast<uintptr_t>(s.parts()[i].lines) % 64, 0u) << i;
  std::mt19937_64 g(17);
  std::unordered_set<uint64_t> plain;
  for (int i = 0; i < 200000; ++i) {
    const uint64_t k = g() & (i % 2 ? kKeys : 0xffff);
    ASSERT_EQ(s.insert(k), plain.insert(k).second) << k;
  }
  EXPECT_EQ(s.size(), plain.size());
  for (uint64_t k : plain) ASSERT_TRUE(seenContains(s, k)) << k;

  s.clear();
  EXPECT_LE(s.bytes(), size_t{32} * 4096 + sizeof(seenSet));
  for (uint64_t k : plain) ASSERT_FALSE(seenContains(s, k)) << k;
  size_t added = 0;
  for (uint64_t k : plain) added += s.insert(k);
  EXPECT_EQ(added, plain.size());
}

namespace {
// A key that lands in table `part` with stored bits v.
uint64_t keyAt(uint64_t part, uint32_t v) { return unmix(part << 32 | v); }
} // namespace

// When the system refuses memory, at the first table or at any later growth
// (crowded into one table: its wide doublings, its change to compact lines,
// the stash's growth, its compact lines doubling and the new stash that
// takes), the set goes on as past its bound: a key not recorded
// is reported new, those recorded stay found, nothing throws.
TEST(SeenSet, GoesOnWithoutRecordingWhenMemoryIsRefused) {
  struct Case {
    long maps;
    bool crowded;
  } cases[] = {{0, false}, {1, false}, {31, false}, {32, false}, {45, false}, {1000, false},
               {38, true},  {42, true}, {44, true}, {48, true}, {49, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maps) + " maps allowed" + (c.crowded ? ", crowded" : ""));
    seenSet s(size_t{1} << 30, 1000);
    seenSet::options refusing;
    refusing.mapsAllowed = c.maps;
    s.setOptions(refusing);
    std::mt19937_64 g(19);
    std::unordered_set<uint64_t> offered, recorded;
    for (int i = 0; i < (c.crowded ? 1900000 : 200000); ++i) {
      const uint64_t k = c.crowded ? keyAt(0, static_cast<uint32_t>(g()) & (i % 50 ? ~0u : 0xffff0000u))
                                   : g() & (i % 3 ? kKeys : 0xfffff);
      if (i % 50000 == 0) s.reserve(s.ahead());
      offered.insert(k);
      ASSERT_EQ(s.insert(k), recorded.count(k) == 0) << k;
      if (seenContains(s, k)) recorded.insert(k);
    }
    s.setOptions({});
    EXPECT_EQ(s.size(), recorded.size());
    EXPECT_EQ(recorded.size() < offered.size(), c.maps < 1000) << recorded.size();
    size_t found = 0;
    for (uint64_t k : offered) found += seenContains(s, k);
    EXPECT_EQ(found, recorded.size());
    s.clear();
    EXPECT_EQ(s.size(), 0u);
    EXPECT_TRUE(s.insert(g() & kKeys)); // and records again once memory comes back
    EXPECT_EQ(s.size(), 1u);
  }
}

// Keys crowded into a few tables take those through every layout and growth:
// wide tables doubling, the change to compact lines, compact lines doubling in
// place, and the stash (full home lines, and low 16 bits all 0), whichever way
// the growth comes: on demand, ahead in reserve(), or on the idle-time thread.
// The crowded table is the last, whose keys have every bit a stash slot keeps.
TEST(SeenSet, AgreesWithAPlainSetThroughEveryLayoutAndGrowth) {
  constexpr uint64_t kCrowded = seenSet::kParts - 1;
  enum class growth { onDemand, reserve, idleThread };
  for (growth way : {growth::onDemand, growth::reserve, growth::idleThread}) {
    SCOPED_TRACE(static_cast<int>(way));
    seenSet s(size_t{1} << 30, 1000);
    std::unordered_set<uint64_t> plain(4000000);
    std::mt19937_64 g(23);
    std::vector<uint64_t> keys;
    for (int i = 0; i < 2000000; ++i) {
      const uint32_t v = static_cast<uint32_t>(g());
      // Some stored bits end in 16 zeros; a few keys come again.
      keys.push_back(keyAt(i % 40 == 0 ? 0 : kCrowded, i % 97 == 0 ? v & 0xffff0000u : v));
      if (i % 1000 == 0) keys.push_back(keys[g() % keys.size()]);
    }
    for (size_t n = 0; n < keys.size(); ++n) {
      if (n % 250000 == 0) {
        if (way == growth::reserve) s.reserve(250000);
        if (way == growth::idleThread) {
          s.sawSearch(125000);
          s.growAhead();
        }
      }
      ASSERT_EQ(s.insert(keys[n]), plain.insert(keys[n]).second) << n;
    }
    EXPECT_EQ(s.size(), plain.size());
    const seenPart& crowded = s.parts()[kCrowded];
    EXPECT_TRUE(crowded.compact);
    EXPECT_GE(crowded.lineMask + 1, seenSet::kCompactLines * 2);
    EXPECT_GT(s.stashed(), 0u);
    size_t found = 0;
    for (uint64_t k : plain) found += seenContains(s, k);
    EXPECT_EQ(found, plain.size());
    std::mt19937_64 other(29);
    size_t strays = 0;
    for (int i = 0; i < 100000; ++i) {
      const uint64_t k = keyAt(kCrowded - i % 4, static_cast<uint32_t>(other()) & (i % 2 ? ~0u : 0xffff0000u));
      strays += plain.count(k) == 0 && seenContains(s, k);
    }
    EXPECT_EQ(strays, 0u);

    seenSet copy(s);
    size_t copied = 0;
    for (uint64_t k : plain) copied += seenContains(copy, k);
    EXPECT_EQ(copied, plain.size());
    EXPECT_EQ(copy.stashed(), s.stashed());

    s.clear();
    EXPECT_EQ(s.size(), 0u);
    seenSet fresh(size_t{1} << 30, s.ahead());
    fresh.reserve(fresh.ahead());
    EXPECT_LE(s.bytes(), fresh.bytes()); // back to what an empty set takes
    size_t again = 0;
    for (uint64_t k : plain) again += s.insert(k);
    EXPECT_EQ(again, plain.size());
  }
}

// Growth on the helper thread stopped wherever it has got to loses nothing,
// and clear() after it leaves the set empty and recording correctly again.
// The growth here (two crowded tables rebuilt: one into compact lines and a
// stash, the other into wider lines) checks for a stop 34 times: before each
// table, while its new lines are faulted in and while its keys move; the
// cases stop it before it starts, in either table, and not at all.
TEST(SeenSet, ClearStopsGrowthUnderWay) {
  for (long check : {0L, 1L, 3L, 8L, 15L, 22L, 28L, 32L, 1L << 40}) {
    SCOPED_TRACE(check);
    seenSet s(size_t{1} << 30, 1000);
    std::mt19937_64 g(31);
    for (int i = 0; i < 1900000; ++i) s.insert(keyAt(i % 8 == 0, static_cast<uint32_t>(g())));
    const size_t entries = s.size();
    s.sawSearch(size_t{8} << 20); // enough ahead that every table grows
    seenSet::options stopping;
    stopping.stopGrowthAtCheck = check;
    s.setOptions(stopping);
    s.growAhead();
    ASSERT_EQ(s.size(), entries); // waits for the growth, stopped or not: it lost nothing
    s.clear();
    s.setOptions({});
    EXPECT_EQ(s.size(), 0u);
    std::unordered_set<uint64_t> plain;
    for (int i = 0; i < 100000; ++i) {
      const uint64_t k = keyAt(i % 3, static_cast<uint32_t>(g()) & (i % 5 ? ~0u : 0xffff0000u));
      ASSERT_EQ(s.insert(k), plain.insert(k).second) << i;
    }
    for (uint64_t k : plain) ASSERT_TRUE(seenContains(s, k));
  }
}

// The stash grows ahead, between searches, for as many keys as it took in the
// last stretch between two growths: once a stretch's keys have gone there, the
// same number again needs no growth of it among the inserts.
TEST(SeenSet, TheStashGrowsAheadForWhatInsertsPutThere) {
  seenSet s(size_t{256} << 20, 1000);
  std::mt19937_64 g(43);
  const auto allCompact = [&] {
    for (int i = 0; i < seenSet::kParts; ++i)
      if (!s.parts()[i].compact) return false;
    return true;
  };
  while (!allCompact())
    for (int i = 0; i < 100000; ++i) s.insert(keyAt(g() % seenSet::kParts, static_cast<uint32_t>(g()) | 1u));
  s.reserve(s.ahead());
  // Stored bits whose low 16 are 0 always go to the stash of a compact table.
  uint64_t next = 0;
  const auto stashOnly = [&] {
    const uint64_t n = next++;
    return keyAt(n % seenSet::kParts, static_cast<uint32_t>(n / seenSet::kParts + 1) << 16);
  };
  constexpr int kStretch = 300000;
  for (int i = 0; i < kStretch; ++i) ASSERT_TRUE(s.insert(stashOnly()));
  s.growAhead();
  s.reserve(s.ahead());
  const size_t before = s.stashed();
  const auto masks = [&] {
    std::vector<size_t> m;
    for (int i = 0; i < seenSet::kParts; ++i) m.push_back(s.parts()[i].stash.mask);
    return m;
  };
  const std::vector<size_t> before_masks = masks();
  for (int i = 0; i < kStretch; ++i) ASSERT_TRUE(s.insert(stashOnly()));
  EXPECT_EQ(s.stashed(), before + kStretch);
  EXPECT_EQ(masks(), before_masks);
}

// At the bound (the smallest with compact lines: 2^16 lines a table) every
// table is as big as it may be. Table 0 then fills to its limit: its new keys
// are new every time and never recorded, while the keys there stay found
// (lines, stash, the key whose stored bits are 0), and clear() gives the
// memory back.
TEST(SeenSet, AtItsBoundAFullTableTakesNothingMoreAndForgetsNothing) {
  const size_t bound = size_t{256} << 20;
  seenSet s(bound, 1000);
  std::mt19937_64 g(41);
  std::vector<uint64_t> known;
  // Table 0 holds odd stored bits until it is full; the probes below are even.
  const auto fillKey = [&](uint64_t part, uint32_t v) { return keyAt(part, part == 0 ? v | 1u : v); };
  for (int round = 0; round < 200 && !tablesAtTheirLargest(s); ++round) {
    for (int i = 0; i < 500000; ++i) {
      const uint64_t k = fillKey(g() % seenSet::kParts, static_cast<uint32_t>(g()));
      s.insert(k);
      if (i % 5000 == 0) known.push_back(k);
    }
    s.sawSearch(250000);
    s.growAhead();
  }
  ASSERT_TRUE(tablesAtTheirLargest(s));
  std::unordered_set<uint32_t> crowd;
  known.push_back(keyAt(0, 0));
  s.insert(known.back());
  while (s.parts()[0].used < s.parts()[0].limit) {
    const uint32_t v = static_cast<uint32_t>(g()) & (crowd.size() % 50 ? ~0u : 0xffff0000u);
    if (v != 0 && s.insert(keyAt(0, v))) crowd.insert(v);
  }
  ASSERT_GT(s.stashed(), 0u);
  for (uint32_t v : crowd)
    if (v % 97 == 0) known.push_back(keyAt(0, v));
  const size_t size = s.size();
  for (uint64_t k : known) {
    ASSERT_TRUE(seenContains(s, k)) << k;
    ASSERT_FALSE(s.insert(k)) << k;
  }
  for (int i = 0; i < 200000; ++i) {
    const uint32_t v = static_cast<uint32_t>(g()) & ~1u & (i % 50 ? ~0u : 0xffff0000u);
    if (v == 0 || crowd.count(v)) continue;
    ASSERT_FALSE(seenContains(s, keyAt(0, v))) << v;
    ASSERT_TRUE(s.insert(keyAt(0, v))) << v;
  }
  EXPECT_EQ(s.size(), size);
  EXPECT_LE(s.bytes(), bound + sizeof(seenSet));

  s.clear();
  seenSet fresh(bound, s.ahead());
  fresh.reserve(fresh.ahead());
  EXPECT_LE(s.bytes(), fresh.bytes()); // back to what an empty set takes
  for (uint64_t k : known) ASSERT_TRUE(s.insert(k));
}

// The stash's filter holds every key in the stash, through its growth (each
// rehash builds it again) and a copy, and it turns most other keys away.
TEST(SeenStash, ItsFilterHoldsEveryKeyItHoldsAndTurnsMostOthersAway) {
  mapRules rules;
  seenStash stash(rules);
  std::mt19937_64 g(11);
  std::vector<uint64_t> in, out;
  for (int k = 0; k < 200000; ++k) in.push_back(g() & kKeys);
  for (int k = 0; k < 200000; ++k) out.push_back(g() & kKeys);
  size_t sizes = 0;
  for (uint64_t h : in) {
    const size_t before = stash.slots().mask;
    ASSERT_TRUE(stash.add(h));
    sizes += stash.slots().mask != before;
  }
  EXPECT_GE(sizes, 5u);
  const auto check = [&](const seenStash& s) {
    const seenStash::view v = s.slots();
    for (size_t k = 0; k < in.size(); ++k) ASSERT_TRUE(v.mayHold(in[k]) && s.find(in[k])) << k;
    size_t through = 0;
    for (uint64_t h : out) through += v.mayHold(h) && !s.find(h);
    // Two bits a slot, at most two thirds of the slots held: a third or less get through.
    EXPECT_LT(through, out.size() / 3);
    for (uint64_t h : out) ASSERT_TRUE(seenStash::unfiltered(v).mayHold(h));
  };
  check(stash);
  seenStash copy(rules);
  ASSERT_TRUE(copy.copyOf(stash));
  check(copy);
  seenStash empty(rules);
  EXPECT_FALSE(empty.slots().mayHold(in[0])); // no stash holds nothing
}
