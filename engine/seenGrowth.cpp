#include "engine/seenGrowth.h"

#include <cerrno>
#include <new>
#include <system_error>

helperThread::~helperThread() {
  cancel();
  {
    std::lock_guard<std::mutex> lock(m_);
    quit_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool helperThread::start(std::function<void()> work, long stopAt, bool optional) {
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) { // no thread to be had: EAGAIN under a process limit
      return refuse(e.code().value(), optional);
    } catch (const std::bad_alloc&) { // nor its memory
      return refuse(ENOMEM, optional);
    }
    failing_ = false;
  }
  {
    std::lock_guard<std::mutex> lock(m_);
    stopAt_ = stopAt;
    checks_ = 0;
    work_ = std::move(work);
    busy_ = true;
  }
  wake_.notify_one();
  return true;
}

void helperThread::run() {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || work_; });
    if (quit_) return;
    std::function<void()> work = std::move(work_);
    work_ = nullptr;
    lock.unlock();
    work();
    lock.lock();
    busy_ = false;
    done_.notify_all();
  }
}

void helperThread::finish() {
  std::unique_lock<std::mutex> lock(m_);
  done_.wait(lock, [this] { return !busy_; });
  stopAt_ = -1;
}

void helperThread::cancel(const std::function<void()>& nudge) {
  stop_ = true;
  if (nudge) nudge();
  finish();
  stop_ = false;
}

// stopAt_ and checks_ change only while no work runs (start, finish), or on
// the work's own thread.
bool helperThread::stopped() {
  if (stopAt_ >= 0) return checks_++ >= stopAt_;
  return stop_.load(std::memory_order_relaxed);
}

bool helperThread::refuse(int err, bool optional) {
  if (optional) return false;
  if (!failing_) refused_ = err; // said once, not at every start that fails again
  failing_ = true;
  return false;
}

int helperThread::refused() {
  const int err = refused_;
  refused_ = 0;
  return err;
}
