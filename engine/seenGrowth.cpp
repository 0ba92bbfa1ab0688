#include "engine/seenGrowth.h"

#include <exception>

bool helperThread::start(std::function<void()> work, long stopAt) {
  stopAt_ = stopAt;
  checks_ = 0;
  try {
    thread_ = std::thread(std::move(work));
    return true;
  } catch (const std::exception&) { // no thread (nor its memory)
    stopAt_ = -1;
    return false;
  }
}

void helperThread::finish() {
  if (!thread_.joinable()) return;
  thread_.join();
  stopAt_ = -1;
}

void helperThread::cancel() {
  stop_ = true;
  finish();
  stop_ = false;
}

// stopAt_ and checks_ change only while no work runs (start, finish), or on
// the work's own thread.
bool helperThread::stopped() {
  if (stopAt_ >= 0) return checks_++ >= stopAt_;
  return stop_.load(std::memory_order_relaxed);
}
