/*
 * Checks the bet list's three operations against fixed expectations: the fresh list, narrowing by
 * a split, and the layout text. The narrowing and text tests run tables of cases, and the text
 * ones build what they expect from the blue and red helpers. In the counters, the first entry
 * counts the bets outside the set and the second those inside.
 */
#include "engine/bets.h"

#include <gtest/gtest.h>

#include "tests/betText.h"

namespace {
uint64_t maskOf(std::initializer_list<int> numbers) {
  uint64_t m = 0;
  // The shifted 1 must be 64 bits wide, since numbers go up to 36 and an int has too few bits for
  // that.
  for (int n : numbers) m |= uint64_t{1} << n;
  return m;
}

const uint64_t kSet = maskOf({0, 2, 3, 4, 5, 6, 10, 11, 12, 13, 16, 21, 22, 27, 28, 30, 34, 36});
const std::vector<int> kInside = {0, 2, 3, 4, 5, 6, 10, 11, 12, 13, 16, 21, 22, 27, 28, 30, 34, 36};
const std::vector<int> kOutside = {1, 7, 8, 9, 14, 15, 17, 18, 19, 20, 23, 24, 25, 26, 29, 31, 32, 33, 35};
// Holds 7 and 33 and none of 3, 12, 20.
const uint64_t kSevenAndThirtyThree =
    maskOf({7, 33, 0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18});
} // namespace

TEST(Bets, FreshListIsZeroToThirtySix) {
  const std::vector<int> bets = freshBets();
  // Stops the test on a wrong size, because the loop below would read past the end of a shorter
  // list.
  ASSERT_EQ(bets.size(), 37u);
  for (int n = 0; n <= 36; ++n) EXPECT_EQ(bets[n], n);
}

TEST(Bets, NarrowingByTheCounters) {
  struct Case {
    const char* name;
    std::vector<int> bets;
    uint64_t set;
    std::vector<int> counts, afterUp, afterDown;
  } cases[] = {
      {"fresh list", freshBets(), kSet, {19, 18}, kInside, kOutside},
      {"five bets", {3, 7, 12, 20, 33}, kSevenAndThirtyThree, {3, 2}, {7, 33}, {3, 12, 20}},
      {"one bet inside", {5}, kSet, {0, 1}, {5}, {5}},
      {"one bet outside", {7}, kSet, {1, 0}, {7}, {7}},
      // A zero counter keeps the list whole instead of emptying it.
      {"none inside", {1, 7}, kSet, {2, 0}, {1, 7}, {1, 7}},
      {"none outside", {0, 2}, kSet, {0, 2}, {0, 2}, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Narrowing changes the list in place, so each direction gets its own copy of the same start.
    // For {3, 7, 12, 20, 33} with 7 and 33 in the set, up keeps those two and down keeps the other
    // three.
    std::vector<int> up = c.bets, down = c.bets;
    narrowUp(up, c.set, c.counts);
    narrowDown(down, c.set, c.counts);
    EXPECT_EQ(up, c.afterUp);
    EXPECT_EQ(down, c.afterDown);
  }
}

// The order of the bets matters: in {10, 11, 13} the 10 pairs with 13 and leaves 11 single, but
// with 11 first it pairs with 10 and leaves 13. A pair stands at the place of its first number.
TEST(Bets, ReduceBet) {
  struct Case {
    std::vector<int> bets;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{5}, blue(5)},
      {{10, 11, 13}, red(10, 13) + blue(11)},
      {{11, 10, 13}, red(11, 10) + blue(13)},
      {{35, 32, 34, 36}, red(35, 34) + blue(32) + blue(36)},
      {{32, 34, 35, 36}, red(32, 35) + blue(34) + blue(36)},
      {{1, 2, 3, 4}, red(1, 2) + blue(3) + blue(4)},
      {{0, 3}, red(0, 3)},
      {{0, 1, 2, 3}, red(0, 1) + red(2, 3)},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, zeroToEighteen()},
      {{34, 36, 33}, blue(34) + red(36, 33)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bets));
    EXPECT_EQ(reduceBet(c.bets), c.text);
  }
}
