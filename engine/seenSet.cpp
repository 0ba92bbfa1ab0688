#include "engine/seenSet.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

#include "engine/memoryLimits.h"
#include "engine/seenMemory.h"

alignas(64) uint32_t seenPart::noLines[seenSet::kSlotsPerLine] = {};

size_t seenSet::defaultBound() { return seenBoundFor(currentLimits(), 0); }

seenSet::seenSet() : seenSet(defaultBound()) { followLimits_ = true; }

seenSet::seenSet(size_t boundBytes, size_t ahead) : ahead_(ahead), stash_(rules_) { setBound(boundBytes); }

seenSet::seenSet(const seenSet& other) : stash_(rules_) {
  other.settled(); // before reading anything its growth may change
  options_ = other.options_;
  rules_ = other.rules_;
  wideMax_ = other.wideMax_;
  compactMax_ = other.compactMax_;
  ahead_ = other.ahead_;
  stashNoted_ = other.stashNoted_;
  stashAhead_ = other.stashAhead_;
  followLimits_ = other.followLimits_;
  const auto fail = [this] {
    release();
    throw std::bad_alloc();
  };
  for (int i = 0; i < kParts; ++i) {
    const seenPart& o = other.parts_[i];
    if (o.lines == seenPart::noLines) continue;
    char* m = mapRegion(o.mapped, o.compact, rules_);
    if (!m) fail();
    parts_[i] = o;
    parts_[i].lines = reinterpret_cast<uint32_t*>(m);
    std::memcpy(m, o.lines, (o.lineMask + size_t{1}) * kSlotsPerLine * sizeof(uint32_t));
  }
  if (!stash_.copyOf(other.stash_)) fail();
}

seenSet& seenSet::operator=(const seenSet& other) {
  if (this != &other) {
    seenSet copy(other);
    growth_.cancel();
    release();
    for (int i = 0; i < kParts; ++i) std::swap(parts_[i], copy.parts_[i]);
    stash_.swap(copy.stash_);
    wideMax_ = copy.wideMax_;
    compactMax_ = copy.compactMax_;
    ahead_ = copy.ahead_;
    stashNoted_ = copy.stashNoted_;
    stashAhead_ = copy.stashAhead_;
    followLimits_ = copy.followLimits_;
    options_ = copy.options_;
    rules_ = copy.rules_;
  }
  return *this;
}

seenSet::~seenSet() {
  growth_.cancel();
  release();
}

void seenSet::release() {
  for (seenPart& p : parts_) {
    if (p.lines != seenPart::noLines) munmap(p.lines, p.mapped);
    p = seenPart{};
  }
  stash_.release();
}

size_t seenSet::size() const {
  settled();
  size_t n = 0;
  for (const seenPart& p : parts_) n += p.used + p.hasZero;
  return n;
}

size_t seenSet::stashed() const {
  settled();
  return stash_.size();
}

size_t seenSet::bytes() const {
  settled();
  return heldBytes();
}

size_t seenSet::heldBytes() const {
  size_t n = sizeof(*this);
  for (const seenPart& p : parts_)
    if (p.lines != seenPart::noLines) n += (p.lineMask + size_t{1}) * kSlotsPerLine * sizeof(uint32_t);
  return n + stash_.bytes();
}

void seenSet::setOptions(const options& o) {
  settled();
  options_ = o;
  rules_ = {o.hugePages, o.mapsAllowed};
}

// Written only by the calls that start the threads: no need to wait for them.
int seenSet::threadRefused() {
  const int err = growth_.refused();
  const int unmapErr = unmapping_.refused();
  return err ? err : unmapErr;
}
