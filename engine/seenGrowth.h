#pragma once
// A helper thread of the seen set: its growth ahead of need in the idle time
// after a search (finished before the set is used again), or the pages a
// clear gave up (finished by the next clear). One piece of work at a time, on
// one thread started on first use, asleep between pieces; owned by the set
// and joined, never detached.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class helperThread {
public:
  helperThread() = default;
  helperThread(const helperThread&) = delete;
  helperThread& operator=(const helperThread&) = delete;
  ~helperThread(); // the work stopped, the thread ended and joined

  // Runs work() on the thread. REQUIRES: nothing running (finish() first).
  // False, and nothing run, when there is no thread to be had (refused()
  // says why). `stopAt` (for tests): the work stops at its stopAt-th
  // stopped() check, counted from 0, as if cancel() had come just then, and
  // not before (-1: as asked).
  // `optional` work whose start fails is not told by refused().
  bool start(std::function<void()> work, long stopAt = -1, bool optional = false);
  // Waits for the work to end; nothing to wait for is a no-op. After it,
  // what the work wrote may be read.
  void finish();
  // Stops the work at its next stopped() check and waits for it; nudge()
  // first wakes the work where it waits on its owner.
  void cancel(const std::function<void()>& nudge = {});
  // For the work, at points where it can give up cleanly: whether to.
  bool stopped();
  // Whether cancel() has come (for the work's waits; counts no check).
  bool stopAsked() const { return stop_.load(std::memory_order_relaxed); }
  // Why the thread could not be started (an errno value), at the first of
  // the starts that failed since one worked; 0 once said, or when none did.
  int refused();

private:
  void run();
  bool refuse(int err, bool optional);

  std::mutex m_;
  std::condition_variable wake_, done_;
  std::function<void()> work_; // the piece to run; empty while none waits
  bool busy_ = false, quit_ = false;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  long stopAt_ = -1; // start's stopAt
  long checks_ = 0;
  int refused_ = 0;
  bool failing_ = false; // the last start found no thread
};
