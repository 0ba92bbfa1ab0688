#pragma once
// The search for a split as one object. It owns what a search needs: the
// splits judged since the history last changed (`conjseen`), the random
// stream they are drawn from (`randx_`), the clock of the time box, the code
// of the instruction-set path in use and the threads that keep the seen set
// (growing it ahead of need, beside a search and in the time after it;
// handing its memory back after a new history). No search waits for them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/clock.h"
#include "engine/rollWindow.h"
#include "engine/splitSearch.h"

class splitEngine {
public:
  // What tests and the benchmark decide; the program takes the defaults.
  struct options {
    uint32_t seed = 5489u;     // of randx_
    size_t boundBytes = 0;     // of the seen set; 0: what the memory limits allow, read as it grows
  };
  splitEngine();
  explicit splitEngine(const options& o);
  ~splitEngine(); // housekeeping stopped, its threads joined
  splitEngine(const splitEngine&) = delete;
  splitEngine& operator=(const splitEngine&) = delete;

  // The history changed (a result, a deletion, a clear, a reload): no split
  // judged so far counts any more.
  void newHistory();

  // The timed search for a split of `bets` (at least two) judged on `rolls`;
  // afterStart runs once the box's clock has started.
  // Throws std::bad_alloc only where nothing was searched.
  splitChoice search(const rollWindow& rolls, const std::vector<int>& bets,
                     const std::function<void()>& afterStart = {});

  // Why the engine's thread could not be had (an errno value), once: the call
  // after the one that told it gives 0 again. Its work is then done in the
  // calls that need it.
  int threadRefused();

  // What it holds: the splits recorded, the bytes that takes and may take.
  size_t entries() const;
  size_t bytes() const;
  size_t bound() const;

  // The time box's clock, which the rest of the program reads too; useClock
  // gives another (null: the monotonic clock again), so that tests decide it.
  msClock& clock() { return *clock_; }
  void useClock(msClock* c);
  // The next output of randx_.
  uint32_t randx();

private:
  struct held;
  std::unique_ptr<held> h_;
  msClock* clock_;
};
