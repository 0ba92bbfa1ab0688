#pragma once
// A helper thread of the seen set: its growth ahead of need in the idle time
// after a search (joined before the set is used again), or the pages a clear
// gave up (joined by the next clear). One piece of work at a time, owned by
// the set and joined, never detached.
#include <atomic>
#include <functional>
#include <thread>

class helperThread {
public:
  helperThread() = default;
  helperThread(const helperThread&) = delete;
  helperThread& operator=(const helperThread&) = delete;
  ~helperThread() { cancel(); }

  // Runs work() on a new thread. REQUIRES: nothing running (finish() first).
  // False, and nothing run, when there is no thread to be had. `stopAt`
  // (for tests): the work stops at its stopAt-th stopped() check, counted
  // from 0, as if cancel() had come just then, and not before (-1: as asked).
  bool start(std::function<void()> work, long stopAt = -1);
  // Waits for the work to end; nothing to wait for is a no-op. The one place
  // the thread is joined: after it, what the work wrote may be read.
  void finish();
  // Stops the work at its next stopped() check and waits for it.
  void cancel();
  // For the work, at points where it can give up cleanly: whether to.
  bool stopped();

private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  long stopAt_ = -1; // start's stopAt
  long checks_ = 0;
};
