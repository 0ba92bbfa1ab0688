#include "app/seenSet.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

namespace {
constexpr uint64_t kKeys = (uint64_t{1} << 37) - 1;
}

TEST(SeenSet, MixIsABijectionOn37Bits) {
  std::mt19937_64 g(7);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t k = g() & kKeys;
    ASSERT_LE(seenSet::mix(k), kKeys);
    ASSERT_EQ(seenSet::unmix(seenSet::mix(k)), k) << k;
  }
}

TEST(SeenSet, AgreesWithAPlainSet) {
  // Keys from a narrow range collide often, and the 32 keys whose stored bits
  // are zero take the table's special path.
  std::vector<uint64_t> keys;
  std::mt19937_64 g(11);
  for (int i = 0; i < 300000; ++i) keys.push_back(g() & (i % 2 ? kKeys : 0xfffff));
  for (uint64_t part = 0; part < 32; ++part) keys.push_back(seenSet::unmix(part << 32));
  for (int i = 0; i < 1000; ++i) keys.push_back(keys[g() % keys.size()]);

  seenSet fast;
  std::unordered_set<uint64_t> plain;
  for (uint64_t k : keys) {
    ASSERT_EQ(fast.contains(k), plain.count(k) == 1) << k;
    ASSERT_EQ(fast.insert(k), plain.insert(k).second) << k;
    ASSERT_TRUE(fast.contains(k)) << k;
  }
  EXPECT_EQ(fast.size(), plain.size());
}

TEST(SeenSet, ClearEmptiesIt) {
  seenSet s;
  std::vector<uint64_t> keys;
  for (uint64_t part = 0; part < 32; ++part) keys.push_back(seenSet::unmix(part << 32));
  std::mt19937_64 g(3);
  for (int i = 0; i < 50000; ++i) keys.push_back(g() & kKeys);
  for (uint64_t k : keys) s.insert(k);
  s.clear();
  EXPECT_EQ(s.size(), 0u);
  int found = 0;
  for (uint64_t k : keys) found += s.contains(k);
  EXPECT_EQ(found, 0);
  size_t added = 0;
  for (uint64_t k : keys) added += s.insert(k);
  EXPECT_EQ(added, std::unordered_set<uint64_t>(keys.begin(), keys.end()).size());
  EXPECT_EQ(s.size(), added);
}

TEST(SeenSet, AtMostTwelveBytesPerEntryAtOneMillion) {
  seenSet s;
  std::mt19937_64 g(5);
  while (s.size() < 1000000) s.insert(g() & kKeys);
  EXPECT_LE(static_cast<double>(s.bytes()) / s.size(), 12.0);
}
