#include "engine/splitEngine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "engine/bets.h"
#include "tests/noThreads.h"

namespace {

// A millisecond passes every `perMs` readings, counted from the last reading
// asked of the source: each search's box, started by such a reading, lasts
// the same number of readings however the one before it ended.
class boxClock : public msClock {
public:
  explicit boxClock(long long perMs) : perMs_(perMs) {}

protected:
  long long read(long long& repeats) override {
    repeats = perMs_ - 1;
    return ms_++;
  }

private:
  long long perMs_, ms_ = 0;
};

struct pressed {
  uint64_t cnj;
  int countg[2];
  long long judged;
  size_t entries;
  bool operator==(const pressed& o) const {
    return cnj == o.cnj && countg[0] == o.countg[0] && countg[1] == o.countg[1] && judged == o.judged &&
           entries == o.entries;
  }
};

rollWindow someRolls() {
  rollWindow w;
  for (int i = 0; i < kRollWindow; ++i) w[i] = (i * 11 + 5) % 37;
  return w;
}

// Presses of the middle button on 20 bets, each box of about 540,000 readings
// (some 270,000 candidates): the seen set's tables grow several times.
std::vector<pressed> presses(splitEngine& e, int count) {
  std::vector<int> bets = freshBets();
  bets.resize(20);
  boxClock clock(3000);
  e.useClock(&clock);
  std::vector<pressed> out;
  for (int k = 0; k < count; ++k) {
    const splitChoice c = e.search(someRolls(), bets);
    out.push_back({c.cnj, {c.countg[0], c.countg[1]}, c.judged, e.entries()});
  }
  e.useClock(nullptr);
  return out;
}

splitEngine::options smallBound() {
  splitEngine::options o;
  o.boundBytes = size_t{64} << 20;
  return o;
}

} // namespace

// Without a thread to be had (a process limit), the engine grows its set in
// the calls that need it: every search offers what the same search with the
// thread offers, and the refusal is told once.
TEST(SplitEngine, WithoutItsThreadEachSearchIsTheSameAndTheRefusalIsToldOnce) {
  if (const std::string why = whyNoThreadlessChild(); !why.empty()) GTEST_SKIP() << why;
  std::vector<pressed> withThread;
  {
    splitEngine e(smallBound());
    withThread = presses(e, 14);
    EXPECT_EQ(e.threadRefused(), 0);
  }
  ASSERT_GT(withThread.back().entries, size_t{3500000}); // past what the first tables hold
  const int r = withoutThreads([&] {
    splitEngine e(smallBound());
    std::vector<pressed> rest;
    int told = 0;
    for (int k = 0; k < 14; ++k) {
      rest.push_back(presses(e, 1).front());
      if (const int err = e.threadRefused()) {
        if (err != EAGAIN) return 1;
        ++told; // refused again at every growth, but told once
      }
    }
    if (told != 1) return 2;
    for (size_t k = 0; k < rest.size(); ++k)
      if (!(rest[k] == withThread[k])) {
        std::fprintf(stderr, "press %zu differs: judged %lld against %lld\n", k, rest[k].judged,
                     withThread[k].judged);
        return 4;
      }
    return 0;
  });
  EXPECT_EQ(r, 0) << "1, 2: the refusal told wrongly; 4: a search differs; 100 and up: the child";
}

// A new history forgets every split judged, and the stream goes on.
TEST(SplitEngine, ANewHistoryForgetsTheSplitsJudged) {
  splitEngine e(smallBound());
  const std::vector<pressed> before = presses(e, 1);
  ASSERT_EQ(before[0].entries, static_cast<size_t>(before[0].judged));
  e.newHistory();
  EXPECT_EQ(e.entries(), 0u);
  const std::vector<pressed> after = presses(e, 1);
  EXPECT_EQ(after[0].entries, static_cast<size_t>(after[0].judged));
  EXPECT_NE(after[0].cnj, before[0].cnj);
}
