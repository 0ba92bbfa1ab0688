#include "state/transfer.h"

#include <chrono>

long long transferWatch::steadyNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

long long transferWatch::leftMs() const {
  const long long left = start_ + kTransferLimitMs - now_();
  return left > 0 ? left : 0;
}

transferEnd transferWatch::overdue() const {
  return now_() - heard_ >= kTransferSilenceMs ? transferEnd::stopped : transferEnd::tooSlow;
}
