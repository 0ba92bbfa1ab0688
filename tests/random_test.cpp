#include "math/random.h"

#include <gtest/gtest.h>

#include <random>

TEST(Random, FirstOutputOfTheProgramStream) {
  EXPECT_EQ(randx(), 3499211612u);
  EXPECT_EQ(randx_.drawn(), 1u);
}

TEST(Random, SameStreamAsStdMt19937) {
  struct Case {
    uint32_t seed;
    int outputs;
  } cases[] = {{5489u, 10'000'000}, {1u, 1'000'000}, {0xdeadbeefu, 1'000'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    mtBatch fast(c.seed);
    std::mt19937 plain(c.seed);
    int mismatches = 0;
    for (int i = 0; i < c.outputs; ++i) mismatches += fast() != plain();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(fast.drawn(), static_cast<uint64_t>(c.outputs));
  }
}
