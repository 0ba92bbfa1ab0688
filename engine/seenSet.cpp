/*
 * Builds, copies, empties and measures the seen set, and settles who unmaps its old memory. Each
 * table either points at the shared noLines or owns one mapping, and that pointer test decides
 * what is copied and what is unmapped. The accessors that read tables or stashes wait for growth
 * first, while setOptions also holds the set.
 */
#include "engine/seenSet.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

#include "engine/memoryLimits.h"
#include "engine/seenMemory.h"

alignas(64) uint32_t seenPart::noLines[seenSet::kSlotsPerLine] = {};

size_t seenSet::defaultBound() { return seenBoundFor(currentLimits(), 0); }

seenSet::seenSet() : seenSet(defaultBound()) { followLimits_ = true; }

seenSet::seenSet(size_t boundBytes, size_t ahead) : ahead_(ahead) {
  setBound(boundBytes);
  for (int i = 0; i < kParts; ++i) {
    stash_[i].useRules(rules_);
    viewStash(i);
  }
}

// The delegated constructor has finished by the time the body runs, so a throw here also runs the
// destructor; release() has by then reset each table to noLines, and no table is unmapped twice.
seenSet::seenSet(const seenSet& other) : seenSet(0, other.ahead_) {
  other.waitForGrowth(); // before reading anything its growth may change
  options_ = other.options_;
  rules_ = other.rules_;
  wideMax_ = other.wideMax_;
  compactMax_ = other.compactMax_;
  std::memcpy(stashNoted_, other.stashNoted_, sizeof stashNoted_);
  std::memcpy(stashAhead_, other.stashAhead_, sizeof stashAhead_);
  followLimits_ = other.followLimits_;
  for (int i = 0; i < kParts; ++i) {
    const seenPart& o = other.parts_[i];
    if (o.lines != seenPart::noLines) {
      char* m = mapRegion(o.mapped, false, rules_);
      if (!m) {
        release();
        throw std::bad_alloc();
      }
      // This brings over the other set's pointers too; lines is replaced at once, the stash view
      // by viewStash below.
      parts_[i] = o;
      parts_[i].lines = reinterpret_cast<uint32_t*>(m);
      // Only the lines in use are copied, as the mapping may be larger: a lineMask of 65535 gives
      // 65536 * 16 * 4 bytes, 4 MiB.
      std::memcpy(m, o.lines, (o.lineMask + size_t{1}) * kSlotsPerLine * sizeof(uint32_t));
    }
    if (!stash_[i].copyOf(other.stash_[i])) {
      release();
      throw std::bad_alloc();
    }
    viewStash(i);
  }
}

seenSet& seenSet::operator=(const seenSet& other) {
  if (this != &other) {
    // Copying first means that a bad_alloc leaves this set as it was.
    seenSet copy(other);
    dropAside();
    for (const region& r : toUnmap_) munmap(r.at, r.bytes);
    toUnmap_.clear();
    release();
    for (int i = 0; i < kParts; ++i) {
      std::swap(parts_[i], copy.parts_[i]);
      stash_[i].swap(copy.stash_[i]);
    }
    wideMax_ = copy.wideMax_;
    compactMax_ = copy.compactMax_;
    ahead_ = copy.ahead_;
    std::memcpy(stashNoted_, copy.stashNoted_, sizeof stashNoted_);
    std::memcpy(stashAhead_, copy.stashAhead_, sizeof stashAhead_);
    followLimits_ = copy.followLimits_;
    options_ = copy.options_;
    rules_ = copy.rules_;
    for (int i = 0; i < kParts; ++i) viewStash(i);
  }
  return *this;
}

seenSet::~seenSet() {
  dropAside();
  for (const region& r : toUnmap_) munmap(r.at, r.bytes);
  release();
}

seenSet::holding::~holding() {
  std::vector<region> gone;
  {
    std::lock_guard<std::mutex> lock(s_.m_);
    s_.serve();
    s_.held_ = false;
    // Swapped out under the lock, unmapped after it, so the thread need not wait for munmap.
    if (!s_.running_) gone.swap(s_.toUnmap_); // (else the thread gives them back)
  }
  s_.changed_.notify_all();
  for (const region& r : gone) munmap(r.at, r.bytes);
}

void seenSet::release() {
  for (int i = 0; i < kParts; ++i) {
    seenPart& p = parts_[i];
    if (p.lines != seenPart::noLines) munmap(p.lines, p.mapped);
    p = seenPart{};
    stash_[i].release();
    viewStash(i);
  }
}

size_t seenSet::size() const {
  waitForGrowth();
  size_t n = 0;
  // insertMixed sets hasZero without raising used, so that key is added here.
  for (const seenPart& p : parts_) n += p.used + p.hasZero;
  return n;
}

size_t seenSet::stashed() const {
  waitForGrowth();
  size_t n = 0;
  for (const seenStash& s : stash_) n += s.size();
  return n;
}

size_t seenSet::bytes() const {
  waitForGrowth();
  return heldBytes();
}

void seenSet::setOptions(const options& o) {
  holding h(*this);
  waitForGrowth();
  options_ = o;
  rules_ = mapRules(o.hugePages, o.mapsAllowed);
  for (int i = 0; i < kParts; ++i) viewStash(i);
}

// Written only by the calls that start the threads: no need to wait for them.
int seenSet::threadRefused() {
  // Both are asked before choosing, because refused() clears what it returns.
  const int err = growth_.refused();
  const int unmapErr = unmapping_.refused();
  return err ? err : unmapErr;
}
