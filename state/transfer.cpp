/*
 * Extends a transfer's deadline by the stalls found between successive clock readings.
 */
#include "state/transfer.h"

void transferWatch::look(long long nowMs) {
  // With 200 allowed and a reading 500 later, 300 is late and all of it counts; exactly 250 late
  // adds nothing.
  const long long late = nowMs - looked_ - allowed_;
  if (late > kNotRunningMs) notRunning_ += late;
  looked_ = nowMs;
  allowed_ = 0;
}

void transferWatch::heard(long long nowMs) {
  look(nowMs);
  heard_ = nowMs;
}

long long transferWatch::leftMs(long long nowMs) {
  look(nowMs);
  const long long left = start_ + kTransferLimitMs + notRunning_ - nowMs;
  if (left <= 0) return allowed_ = 0;
  allowed_ = left < kLookMs ? left : kLookMs;
  return left;
}

// Takes no reading itself, so leftMs must come first for the latest stall to count.
transferEnd transferWatch::overdue(long long nowMs) const {
  if (notRunning_ >= kCutByStopMs) return transferEnd::selfStopped;
  return nowMs - heard_ >= kTransferSilenceMs ? transferEnd::stopped : transferEnd::tooSlow;
}
