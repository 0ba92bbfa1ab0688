/*
 * Keeps one seen set, one random stream and one clock together and lends them to searchSplit by
 * reference, so judged splits and the stream's position carry over from search to search.
 */
#include "engine/splitEngine.h"

#include "engine/random.h"
#include "engine/seenSet.h"

struct splitEngine::held {
  // The set made once, bounded as asked (not a default one replaced by a copy).
  explicit held(const options& o) : conjseen(o.boundBytes ? seenSet(o.boundBytes) : seenSet()), randx_(o.seed) {}
  seenSet conjseen; // splits judged since the history last changed
  mtBatch randx_;
  steadyMsClock steady;
};

splitEngine::splitEngine() : splitEngine(options{}) {}

// The clock pointer reads h_, so h_ must stay declared before clock_ in the class.
splitEngine::splitEngine(const options& o) : h_(std::make_unique<held>(o)), clock_(&h_->steady) {}

// Defined here because unique_ptr can delete held only where that type is complete.
splitEngine::~splitEngine() = default;

// The pointer is borrowed: a clock given here must outlive its use.
void splitEngine::useClock(msClock* c) { clock_ = c ? c : &h_->steady; }

// The random stream is not reseeded, so the next search draws on from where it stands.
void splitEngine::newHistory() { h_->conjseen.clear(); }

splitChoice splitEngine::search(const rollWindow& rolls, const std::vector<int>& bets,
                                const std::function<void()>& afterStart) {
  return searchSplit(rolls, bets, h_->conjseen, h_->randx_, *clock_, afterStart);
}

int splitEngine::threadRefused() { return h_->conjseen.threadRefused(); }

size_t splitEngine::entries() const { return h_->conjseen.size(); }
size_t splitEngine::bytes() const { return h_->conjseen.bytes(); }
size_t splitEngine::bound() const { return h_->conjseen.bound(); }

// Each call advances the stream that search draws from, which shifts later candidates.
uint32_t splitEngine::randx() { return h_->randx_(); }
