#include "engine/seenMemory.h"

#include <cstdint>

namespace {
void* mapAnonymous(size_t bytes, int flags, mapRules& rules) {
  for (long left = rules.left.load(); left >= 0;) {
    if (left == 0) return MAP_FAILED;
    if (rules.left.compare_exchange_weak(left, left - 1)) break;
  }
  return mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
}
} // namespace

// A lookup of a random line in huge pages seldom needs a page walk (with 4 KB
// pages nearly every one does, and that more than doubles a candidate's cost
// at a few hundred MB). Such a mapping is cut to a huge-page boundary so that
// every page of it can be huge.
char* mapRegion(size_t bytes, bool reserveOnly, mapRules& rules) {
  const int flags = reserveOnly ? MAP_NORESERVE : 0;
  if (bytes < kHugePage || !rules.hugePages) {
    void* m = mapAnonymous(bytes, flags, rules);
    return m == MAP_FAILED ? nullptr : static_cast<char*>(m);
  }
  void* m = mapAnonymous(bytes + kHugePage, flags, rules);
  if (m == MAP_FAILED) return nullptr;
  char* const raw = static_cast<char*>(m);
  char* const at = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
  if (at > raw) munmap(raw, static_cast<size_t>(at - raw));
  munmap(at + bytes, static_cast<size_t>(raw + kHugePage - at));
  madvise(at, bytes, MADV_HUGEPAGE); // only a hint: without it the pages are small
  return at;
}
