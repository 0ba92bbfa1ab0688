/*
 * Types strings of keys into a fresh typedRolls one key at a time, joins the results that digit()
 * and complete() hand out, and compares them, and the digit left waiting, with a table.
 */
#include "state/typedRolls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Keys: a digit, 'R' for Return (or the pause), 'B' for Backspace.
TEST(TypedRolls, DigitsGiveTheResultsThePlayerMeant) {
  // 37 is above 36, so the 3 counts alone and the 7 follows it; in 333 the first two digits make
  // 33 and the last 3 waits.
  struct Case {
    const char* keys;
    std::vector<int> rolls;
    int waiting; // left waiting at the end
  } cases[] = {
      {"0", {0}, -1},           {"4", {4}, -1},           {"9", {9}, -1},
      {"1", {}, 1},             {"1R", {1}, -1},          {"2R", {2}, -1},
      {"10", {10}, -1},         {"29", {29}, -1},         {"36", {36}, -1},
      {"30", {30}, -1},         {"37", {3, 7}, -1},       {"39", {3, 9}, -1},
      {"333", {33}, 3},         {"3333", {33, 33}, -1},   {"12R", {12}, -1},
      {"1B", {}, -1},           {"1B5", {5}, -1},         {"R", {}, -1},
      {"2R2", {2}, 2},          {"3 7", {3, 7}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    typedRolls typing;
    std::vector<int> rolls;
    for (const char* k = c.keys; *k; ++k) {
      if (*k == 'R') {
        const int r = typing.complete();
        if (r >= 0) rolls.push_back(r);
      } else if (*k == 'B') {
        typing.drop();
      } else if (*k >= '0' && *k <= '9') {
        // One digit can end two results, as the 7 of 37 does.
        int out[2];
        const int n = typing.digit(*k - '0', out);
        rolls.insert(rolls.end(), out, out + n);
      }
    }
    EXPECT_EQ(rolls, c.rolls);
    EXPECT_EQ(typing.waiting(), c.waiting);
  }
}
