#include "engine/random.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/onPath.h"

TEST(Random, FirstOutputOfTheProgramStream) {
  EXPECT_EQ(randx(), 3499211612u);
  EXPECT_EQ(randx_.drawn(), 1u);
}

class RandomOnPath : public onPath {};
ZUNO_ON_EVERY_PATH(RandomOnPath);

// Each path makes the blocks its own way.
TEST_P(RandomOnPath, SameStreamAsStdMt19937AndItsResidues) {
  struct Case {
    uint32_t seed;
    int outputs;
  } cases[] = {{5489u, 10'000'000}, {1u, 1'000'000}, {0xdeadbeefu, 1'000'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    mtBatch fast(c.seed);
    std::mt19937 plain(c.seed);
    int mismatches = 0, badResidues = 0;
    for (int i = 0; i < c.outputs; ++i) {
      const mtBatch::window& w = fast.raw();
      const uint32_t want = static_cast<uint32_t>(plain());
      const uint32_t got = fast();
      mismatches += got != want;
      badResidues += w.res[w.pos - 1] != want % 37u;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(badResidues, 0);
    EXPECT_EQ(fast.drawn(), static_cast<uint64_t>(c.outputs));
  }
}

TEST(Random, DrawsGivenBackComeAgain) {
  // The search gives back outputs it took ahead of need by moving the window's
  // position back: from both sides of a block's end, and across a refill.
  for (int at : {0, 1, 300, 620, 623, 624, 625, 1247, 1248}) {
    for (int ahead : {0, 1, 5, 624}) {
      SCOPED_TRACE(std::to_string(at) + " then " + std::to_string(ahead) + " ahead");
      mtBatch fast;
      for (int i = 0; i < at; ++i) fast();
      const uint64_t mark = fast.drawn();
      for (int i = 0; i < ahead; ++i) fast();
      mtBatch::window& w = fast.raw();
      w.pos = static_cast<int>(mark - w.base);
      EXPECT_EQ(fast.drawn(), static_cast<uint64_t>(at));
      std::mt19937 plain(5489u);
      plain.discard(at);
      int mismatches = 0;
      for (int i = 0; i < 2000; ++i) mismatches += fast() != plain();
      EXPECT_EQ(mismatches, 0);
    }
  }
}
