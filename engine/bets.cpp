/*
 * Keeps the list of numbers being bet on and turns it into display text. The list starts full,
 * loses entries by membership in a 64-bit set where bit b stands for number b, and is then paired
 * into HTML. Both narrowing functions share one filter and differ only in the side they keep and
 * the counter they test.
 */
#include "engine/bets.h"

#include <algorithm>

std::vector<int> freshBets() {
  std::vector<int> bets(37);
  for (int n = 0; n <= 36; ++n) bets[n] = n;
  return bets;
}

namespace {
// Entries must lie in 0 to 63, the range where the shift is defined. Survivors keep their order,
// which decides the pairs reduceBet makes.
void keepSide(std::vector<int>& bets, uint64_t set, bool inside) {
  bets.erase(std::remove_if(bets.begin(), bets.end(),
                            [&](int b) { return (((set >> b) & 1u) != 0) != inside; }),
             bets.end());
}
} // namespace

void narrowUp(std::vector<int>& bets, uint64_t set, const std::vector<int>& countg) {
  if (bets.size() == 1 || countg[1] == 0) return;
  keepSide(bets, set, true);
}

void narrowDown(std::vector<int>& bets, uint64_t set, const std::vector<int>& countg) {
  if (bets.size() == 1 || countg[0] == 0) return;
  keepSide(bets, set, false);
}

namespace {
// Numbers sharing an edge on the layout, in the order they are tried: the first
// one still unpaired wins (10 tries 13 before 11, 35 tries 34 before 32).
const std::vector<int> kNeighbours[37] = {
    {1, 2, 3},       {0, 2, 4},       {0, 1, 3, 5},    {0, 2, 6},       {1, 5, 7},
    {2, 4, 6, 8},    {3, 5, 9},       {4, 8, 10},      {5, 7, 9, 11},   {6, 8, 12},
    {7, 13, 11},     {8, 10, 12, 14}, {9, 11, 15},     {10, 14, 16},    {11, 13, 15, 17},
    {12, 14, 18},    {13, 17, 19},    {14, 16, 18, 20}, {15, 17, 21},   {16, 20, 22},
    {17, 19, 21, 23}, {18, 20, 24},   {19, 23, 25},    {20, 22, 24, 26}, {21, 23, 27},
    {22, 26, 28},    {23, 25, 27, 29}, {24, 26, 30},   {25, 29, 31},    {26, 28, 30, 32},
    {27, 29, 33},    {28, 32, 34},    {29, 31, 33, 35}, {30, 32, 36},   {31, 35},
    {34, 32, 36},    {33, 35},
};
} // namespace

std::string reduceBet(std::vector<int> bets) {
  std::string text;
  while (!bets.empty()) {
    const int first = bets.front();
    // Removed before the search, so every pass shortens the list and the loop ends. From 0, 1, 2,
    // 3 the first pass pairs 0 with 1; 2 then finds 0 and 1 gone and takes 3.
    bets.erase(bets.begin());
    int partner = -1;
    // A number off the layout has no neighbours and stays alone.
    static const std::vector<int> kNone;
    for (int m : first >= 0 && first <= 36 ? kNeighbours[first] : kNone) {
      const auto it = std::find(bets.begin(), bets.end(), m);
      if (it != bets.end()) {
        partner = m;
        bets.erase(it);
        break;
      }
    }
    if (partner < 0)
      text += "<font face=Arial color=blue><b>" + std::to_string(first) + " </b></font>";
    else
      text += "<font face=Arial color=red><b>" + std::to_string(first) + "-" +
              std::to_string(partner) + " </b></font>";
  }
  return text;
}
