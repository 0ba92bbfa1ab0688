// A fixed amount of searching, for counting instructions: a seen set of a
// given size (ENTRIES keys), or one filled to a bound of MiB, then SEARCHES
// searches of u = 20 on a clock that reads 0 for 8,192 readings, so that each
// judges about 4,096 candidates. Prints the candidates
// judged. Under callgrind (see search_instructions.sh) the set is filled
// before instrumentation starts; the difference between two runs' totals
// over the difference of their judged counts is what a judged candidate costs.
// Usage: zuno_searchcount ENTRIES SEARCHES | zuno_searchcount --bound MIB SEARCHES
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#endif

#include "bench/benchCase.h"
#include "engine/isaPath.h"

namespace {

// Splits judged earlier, from a stream of their own.
void fillTo(seenSet& seen, size_t entries) {
  mtBatch other(12345u);
  while (seen.size() < entries) seen.insert(drawSet(other));
}

// Until the set records no more.
void fillToTheBound(seenSet& seen) {
  mtBatch other(4242u);
  for (size_t before = 1; seen.size() != before;) {
    before = seen.size();
    for (int i = 0; i < 1000000; ++i) seen.insert(drawSet(other));
  }
}

bool wholeNumber(const char* s, long& n) {
  char* end = nullptr;
  n = std::strtol(s, &end, 10);
  return *s && !*end && n >= 0;
}

} // namespace

int main(int argc, char** argv) {
  const bool bound = argc == 4 && std::strcmp(argv[1], "--bound") == 0;
  long size = 0, searches = 0;
  if ((argc != 3 && !bound) || !wholeNumber(argv[argc - 2], size) || !wholeNumber(argv[argc - 1], searches)) {
    std::fprintf(stderr, "usage: zuno_searchcount ENTRIES SEARCHES | zuno_searchcount --bound MIB SEARCHES\n");
    return 2;
  }
  seenSet seen = bound ? seenSet(static_cast<size_t>(size) << 20) : seenSet();
  if (bound) fillToTheBound(seen);
  else fillTo(seen, static_cast<size_t>(size));
  seen.reserve(seen.ahead()); // as a search does before its clock starts
  const size_t before = seen.size();
  const benchCase c = makeCase(20);
  mtBatch rng;
  budgetClock clock(8192);
  long long judged = 0;
  CALLGRIND_START_INSTRUMENTATION;
  for (long k = 0; k < searches; ++k) {
    clock.restart();
    judged += searchSplit(c.rolls, c.bets, seen, rng, clock).judged;
  }
  std::printf("path %s, %zu entries before, %zu after, %zu in the stash, judged %lld\n", isaPathName(activeIsaPath()),
              before, seen.size(), seen.stashed(), judged);
  return 0;
}
