#pragma once
// Memory for the seen set's tables and stash: anonymous maps, in huge pages
// once big, faulted in ahead of use.
#include <atomic>
#include <cerrno>
#include <cstddef>

#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it
#endif

constexpr size_t kHugePage = size_t{2} << 20;

// How one seen set's memory is mapped (its options for the benchmark and tests).
// (The set's growth thread maps too: what is left is counted atomically.)
struct mapRules {
  mapRules(bool huge = true, long maps = -1) : hugePages(huge), left(maps) {}
  mapRules& operator=(const mapRules& o) {
    hugePages = o.hugePages;
    left = o.left.load();
    return *this;
  }
  bool hugePages;         // big regions ask for huge pages
  std::atomic<long> left; // maps that may still succeed, then all fail; -1: no limit
};

// Zeroed memory, not yet faulted in, or nullptr when the system has none to
// give (or `rules` says so). Big regions start on a huge-page boundary and ask
// for huge pages (if the rules do). `reserveOnly`: address space for a table
// to double into, taken as it is used.
char* mapRegion(size_t bytes, bool reserveOnly, mapRules& rules);

// Faults the pages of [at, at + bytes) in now rather than inside a search, a
// huge page at a time so that stopped() is asked between; false when stopped
// or when there is no memory behind the mapping (touching it could only kill us).
template <class Stop>
bool populate(char* at, size_t bytes, Stop stopped) {
  for (size_t off = 0; off < bytes; off += kHugePage) {
    if (stopped()) return false;
    const size_t n = bytes - off < kHugePage ? bytes - off : kHugePage;
    if (madvise(at + off, n, MADV_POPULATE_WRITE) == 0) continue;
    if (errno != EINVAL) return false;
    for (size_t b = 0; b < n; b += 4096) at[off + b] = 0; // kernels before 5.14
  }
  return true;
}
