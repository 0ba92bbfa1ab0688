#pragma once
// What the benchmark and the instruction-count driver search: a fixed history
// and bet list, and a clock that gives each search a fixed number of readings.
#include <algorithm>
#include <random>
#include <vector>

#include "engine/bets.h"
#include "engine/seenSet.h"
#include "engine/splitSearch.h"

struct benchCase {
  rollWindow rolls;
  std::vector<int> bets;
  std::vector<int> history;
};

inline benchCase makeCase(int u) {
  std::mt19937 g(2024);
  benchCase c;
  for (int& r : c.rolls) r = static_cast<int>(g() % 37);
  c.history.assign(c.rolls.begin(), c.rolls.end());
  c.bets = freshBets();
  std::shuffle(c.bets.begin(), c.bets.end(), g);
  c.bets.resize(u);
  std::sort(c.bets.begin(), c.bets.end());
  return c;
}

// 0 ms for the first `budget` reads of a search, then past the 800 ms edge:
// each search judges about budget / 2 candidates, then takes the late fallback.
class budgetClock : public msClock {
public:
  explicit budgetClock(long long budget) : budget_(budget) {}
  void restart() {
    reads_ = 0;
    forget();
  }

protected:
  long long read(long long& repeats) override {
    if (reads_ >= budget_) return 1000;
    repeats = budget_ - reads_ - 1; // the rest of the budget reads 0
    reads_ = budget_;
    return 0;
  }

private:
  long long reads_ = 0;
  long long budget_;
};
