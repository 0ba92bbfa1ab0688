#include "state/transfer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// A waiter as the window is one: it looks at the time at least every kLookMs
// (each wait as long as it was allowed), hears the other program at `heardAt`,
// and is stopped (does not run at all) from `stopAt` for `stopMs`. Returns the
// watch as it stands at `endAt`, every time relative to the start.
struct waited {
  long long left;
  transferEnd overdue;
  long long notRunning;
};
waited wait(const std::vector<long long>& heardAt, long long endAt, long long stopAt = -1, long long stopMs = 0) {
  const long long t0 = 1000000;
  transferWatch watch(t0);
  size_t next = 0;
  long long at = 0, left = watch.leftMs(t0);
  while (at < endAt && left > 0) {
    long long step = left < kLookMs ? left : kLookMs;
    if (next < heardAt.size() && heardAt[next] - at < step) step = heardAt[next] - at;
    if (stopAt >= at && stopAt < at + step) step += stopMs, stopAt = -1; // the wait overruns by the stop
    at += step;
    if (at > endAt) at = endAt;
    while (next < heardAt.size() && heardAt[next] <= at) {
      watch.heard(t0 + at);
      ++next;
    }
    left = watch.leftMs(t0 + at);
  }
  return {left, watch.overdue(t0 + at), watch.notRunningMs()};
}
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
      {"three quick parts, then silence", {10, 20, 30}, 5000, 0, transferEnd::stopped},
      {"silent for just under the silence", {2001}, 5000, 0, transferEnd::tooSlow},
      {"silent for exactly the silence", {2000}, 5000, 0, transferEnd::stopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const waited w = wait(c.heardAt, c.endAt);
    EXPECT_EQ(w.left, c.left);
    EXPECT_EQ(w.overdue, c.overdue);
    EXPECT_EQ(w.notRunning, 0);
  }
}

// A wait that ends far later than allowed is time this program did not run
// (a SIGSTOP, a suspend): the other program is given that time again, and a
// transfer cut after such a stop names the stop, not the other program.
TEST(TransferWatch, TimeThisProgramDidNotRunIsNobodysSilence) {
  struct Case {
    const char* name;
    long long stopAt, stopMs, endAt;
    long long left;
    transferEnd overdue;
  } cases[] = {
      {"a late wake of 200 ms is no stop", 1000, 200, 2000, kTransferLimitMs - 2000, transferEnd::tooSlow},
      {"stopped 2 s at 1 s: 2 s more to go", 1000, 2000, 5000, 2000, transferEnd::selfStopped},
      {"stopped 2 s: the limit comes 2 s later", 1000, 2000, 7000, 0, transferEnd::selfStopped},
      {"stopped 10 s before the limit", 4900, 10000, 30000, 0, transferEnd::selfStopped},
      {"stopped 0.9 s: not the cut's cause", 1000, 900, 5900, 0, transferEnd::stopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const waited w = wait({}, c.endAt, c.stopAt, c.stopMs);
    EXPECT_EQ(w.left, c.left);
    EXPECT_EQ(w.overdue, c.overdue);
  }
  // A stop in a transfer that comes whole in the end changes nothing but the limit.
  const waited w = wait({500, 4000, 6500}, 6500, 1000, 3000);
  EXPECT_GE(w.notRunning, 3000 - kLookMs);
  EXPECT_LE(w.notRunning, 3000);
  EXPECT_GT(w.left, 0) << "heard after a stop, before the limit moved by it";
}
