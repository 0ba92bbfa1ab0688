#include "state/transfer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
long long fakeNow = 0;
long long fakeClock() { return fakeNow; }
} // namespace

// The limit is on the whole transfer, however its parts come; at the limit, a
// program that has sent nothing for a while has stopped, one that was still
// sending was too slow.
TEST(TransferWatch, TheWholeTransferHasOneLimit) {
  struct Case {
    const char* name;
    std::vector<long long> heardAt; // ms after the start
    long long endAt;
    long long left;
    transferEnd overdue;
  } cases[] = {
      {"just started", {}, 0, kTransferLimitMs, transferEnd::tooSlow},
      {"nothing heard by the limit", {}, 5000, 0, transferEnd::stopped},
      {"a part every 100 ms, before the limit", {100, 200, 300}, 300, kTransferLimitMs - 300, transferEnd::tooSlow},
      {"parts 2.5 s apart, at the limit", {2500, 5000}, 5000, 0, transferEnd::tooSlow},
      {"parts 2.5 s apart, past it", {2500, 5000, 7500}, 7500, 0, transferEnd::tooSlow},
      {"three quick parts, then silence", {10, 20, 30}, 5000, 0, transferEnd::stopped},
      {"silent for just under the silence", {2001}, 5000, 0, transferEnd::tooSlow},
      {"silent for exactly the silence", {2000}, 5000, 0, transferEnd::stopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakeNow = 1000000;
    transferWatch watch(fakeClock);
    for (long long at : c.heardAt) {
      fakeNow = 1000000 + at;
      watch.heard();
    }
    fakeNow = 1000000 + c.endAt;
    EXPECT_EQ(watch.leftMs(), c.left);
    EXPECT_EQ(watch.overdue(), c.overdue);
  }
}
