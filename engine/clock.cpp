/*
 * Supplies monotonic milliseconds; 63 repeats plus this reading serve 64 nowMs calls.
 */
#include "engine/clock.h"

#include <chrono>

long long steadyMsClock::read(long long& repeats) {
  repeats = 63;
  const auto t = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(t).count();
}
