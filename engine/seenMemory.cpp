#include "engine/seenMemory.h"

#include <atomic>
#include <cstdint>

namespace {
// Set by tests and the benchmark while a helper thread may be growing tables.
std::atomic<bool> hugePages{true};
std::atomic<long> mapsLeft{-1}; // maps that may still succeed; -1: no limit (see refuseMapsAfter)

void* mapAnonymous(size_t bytes, int flags) {
  long left = mapsLeft.load();
  while (left > 0 && !mapsLeft.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) return MAP_FAILED;
  return mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
}
} // namespace

void useHugePages(bool on) { hugePages = on; }

void refuseMapsAfter(long maps) { mapsLeft = maps; }

// A lookup of a random line in huge pages seldom needs a page walk (with 4 KB
// pages nearly every one does, and that more than doubles a candidate's cost
// at a few hundred MB). Such a mapping is cut to a huge-page boundary so that
// every page of it can be huge.
char* mapRegion(size_t bytes, bool reserveOnly) {
  const int flags = reserveOnly ? MAP_NORESERVE : 0;
  if (bytes < kHugePage || !hugePages) {
    void* m = mapAnonymous(bytes, flags);
    return m == MAP_FAILED ? nullptr : static_cast<char*>(m);
  }
  void* m = mapAnonymous(bytes + kHugePage, flags);
  if (m == MAP_FAILED) return nullptr;
  char* const raw = static_cast<char*>(m);
  char* const at = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
  if (at > raw) munmap(raw, static_cast<size_t>(at - raw));
  munmap(at + bytes, static_cast<size_t>(raw + kHugePage - at));
  madvise(at, bytes, MADV_HUGEPAGE); // only a hint: without it the pages are small
  return at;
}
