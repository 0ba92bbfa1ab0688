// The seen set's tables and their growth: what each table needs, the helper
// thread that builds a table anew beside the old one, and putting it in place.
#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "engine/memoryLimits.h"
#include "engine/seenLine.h"
#include "engine/seenMemory.h"
#include "engine/seenSet.h"

namespace {

constexpr uint32_t kMinLines = 64; // one 4 KB page
constexpr size_t kLineBytes = 64;
constexpr uint32_t kEarlyLines = 16384; // 1 MB: tables from this size grow early, a few at a time
constexpr int kEarlyTables = 8;         // at most this many early in one plan

// 9/10 of the slots. Wide: with 16 slots a line, probes still seldom go past
// the first line. Compact: about 3% of the keys then go to the stash. Either
// way the tables stay small, and what costs most is their size.
uint32_t limitFor(uint32_t lines, bool compact) {
  const uint32_t slots = lines * (compact ? seenSet::kRemaindersPerLine : seenSet::kSlotsPerLine);
  return slots - slots / 10;
}

int log2Of(uint32_t lines) { return 31 - __builtin_clz(lines); }

bool ownsLines(const seenPart& p) { return p.lines != seenPart::noLines; }

// Stored bits v into a wide table being filled, not there yet.
void placeWide(seenPart& p, uint32_t v) {
  for (uint32_t line = homeLine(p, v);; line = (line + 1) & p.lineMask) {
    uint32_t* slots = lineAt(p, line);
    for (int s = 0; s < seenSet::kSlotsPerLine; ++s)
      if (slots[s] == 0) {
        slots[s] = v;
        return;
      }
  }
}

uint32_t powerAtMost(size_t lines, uint32_t cap) {
  uint32_t p = kMinLines;
  while (p * size_t{2} <= lines && p < cap) p *= 2;
  return p;
}

// An empty table of `lines` lines in `mapped` bytes at m.
seenPart tableIn(char* m, size_t mapped, uint32_t lines, bool compact) {
  seenPart t;
  t.lines = reinterpret_cast<uint32_t*>(m);
  t.mapped = mapped;
  t.lineMask = lines - 1;
  t.shift = 32 - log2Of(lines);
  t.limit = limitFor(lines, compact);
  t.compact = compact;
  return t;
}

double loadOf(const seenPart& p) {
  return double(p.used) / (double(p.lineMask + 1) * (p.compact ? seenSet::kRemaindersPerLine : seenSet::kSlotsPerLine));
}

// The share of one table of `more` inserts, and room for chance.
size_t shareOf(size_t more) { return more / seenSet::kParts + more / 128 + 64; }
constexpr double kEarlyLoad = 0.5;

} // namespace

// Wide tables may take the whole bound. Compact ones take half of it, the
// rest left for the stashes (about a thirteenth when full); they are worth
// having only from kCompactLines on.
void seenSet::setBound(size_t boundBytes) {
  const size_t perPart = boundBytes / kParts / kLineBytes;
  wideMax_ = powerAtMost(perPart, uint32_t{1} << 26);
  const uint32_t compact = powerAtMost(perPart / 2, uint32_t{1} << 26);
  compactMax_ = perPart / 2 >= kCompactLines ? compact : 0;
}

size_t seenSet::bound() const {
  return compactMax_ ? size_t{compactMax_} * kLineBytes * kParts * 2 : size_t{wideMax_} * kLineBytes * kParts;
}

uint32_t seenSet::linesFor(size_t entries) const {
  uint32_t lines = kMinLines;
  while (lines < largest() && limitFor(lines, compactMax_ && lines >= kCompactLines) < entries) lines *= 2;
  return lines;
}

void seenSet::viewStash(int i) {
  parts_[i].stash = options_.stashFilter ? stash_[i].slots() : seenStash::unfiltered(stash_[i].slots());
}

// --- what a table needs

// Table i's growth for `more` inserts (lines 0: none): lines for its share of
// them, and, of a compact table, a stash with room for what inserts put there
// (a sixteenth of its share, about 3% of the keys going there at the load
// compact tables grow at, or twice the most put there between two plans).
// In the idle time a big, well-filled table doubles early.
seenSet::job seenSet::jobFor(int i, size_t more, bool idle) const {
  const seenPart& p = parts_[i];
  const uint32_t lines = p.lineMask + 1;
  job j;
  j.lines = std::max(linesFor(p.used + shareOf(more)), ownsLines(p) ? lines : 0u);
  j.urgency = ownsLines(p) ? loadOf(p) : 1;
  if (idle && ownsLines(p) && j.lines == lines && lines >= kEarlyLines && lines < largest() && j.urgency > kEarlyLoad)
    j.lines = lines * 2;
  j.compact = compactMax_ && j.lines >= kCompactLines;
  if (p.compact && !j.compact) { // the bound shrank below a compact table: it stays
    j.lines = lines;
    j.compact = true;
  }
  bool needed = !ownsLines(p) || j.lines > lines;
  if (j.compact) {
    j.stashRoom = std::max(shareOf(more) / 16, stashAhead_[i]);
    needed |= 3 * (stash_[i].size() + j.stashRoom) > 2 * stash_[i].slotCount();
  }
  if (!needed) j.lines = 0;
  return j;
}

// The growth that `more` inserts need, and in the idle time the early
// doublings too (fullest first), handed to the helper thread: tables without
// lines get theirs now, which the thread faults in while the search writes
// them.
void seenSet::plan(size_t more, bool idle) {
  uint32_t busy;
  {
    std::lock_guard<std::mutex> lock(m_);
    busy = frozen_ | building_ | toFreeze_;
  }
  bool due = false;
  for (int i = 0; i < kParts; ++i) {
    if ((busy >> i) & 1u) continue; // its rebuild is under way: the next plan sees it again
    const size_t now = stash_[i].size();
    if (now > stashNoted_[i]) stashAhead_[i] = std::max(stashAhead_[i], 2 * (now - stashNoted_[i]));
    stashNoted_[i] = now;
    due = due || jobFor(i, more, idle).lines != 0;
  }
  if (!due) return;
  // The limits are read only when there is growth to bound: it takes a few files.
  if (followLimits_) setBound(seenBoundFor(currentLimits(), heldBytes()));
  job jobs[kParts];
  int early[kParts], earlyCount = 0;
  for (int i = 0; i < kParts; ++i) {
    if ((busy >> i) & 1u) continue;
    jobs[i] = jobFor(i, more, idle);
    if (jobs[i].lines == 0) continue;
    if (!ownsLines(parts_[i])) {
      if (firstLines(i, jobs[i].lines)) {
        std::lock_guard<std::mutex> lock(m_);
        toFault_.push_back({reinterpret_cast<char*>(parts_[i].lines), parts_[i].mapped});
      }
      jobs[i].lines = 0;
    } else if (jobs[i].lines > parts_[i].lineMask + 1 && jobFor(i, more, false).lines == 0) {
      int k = earlyCount++; // only early: the fullest few
      for (; k > 0 && jobs[early[k - 1]].urgency < jobs[i].urgency; --k) early[k] = early[k - 1];
      early[k] = i;
    }
  }
  for (int k = kEarlyTables; k < earlyCount; ++k) jobs[early[k]].lines = 0;
  std::lock_guard<std::mutex> lock(m_);
  for (int i = 0; i < kParts; ++i)
    if (jobs[i].lines) queue(i, jobs[i]);
}

// (Under m_.) A job for table i, or a bigger one for a table whose job waits;
// none for a table the thread has picked meanwhile.
void seenSet::queue(int i, const job& j) {
  if (((building_ | frozen_) >> i) & 1u) return;
  job& w = want_[i];
  if ((queued_ >> i) & 1u) {
    w.lines = std::max(w.lines, j.lines);
    w.compact = w.compact || j.compact;
    w.stashRoom = std::max(w.stashRoom, j.stashRoom);
    w.urgency = std::max(w.urgency, j.urgency);
    return;
  }
  w = j;
  queued_ |= 1u << i;
}

// Lines for table i, which has none yet: mapped now, faulted in as they are
// written. On refusal the table stays without, recording nothing.
bool seenSet::firstLines(int i, uint32_t lines) {
  const bool compact = compactMax_ && lines >= kCompactLines;
  char* m = mapRegion(size_t{lines} * kLineBytes, false, rules_);
  if (!m) return false;
  const seenPart& p = parts_[i];
  seenPart t = tableIn(m, size_t{lines} * kLineBytes, lines, compact);
  t.used = p.used;
  t.hasZero = p.hasZero;
  parts_[i] = t;
  viewStash(i);
  return true;
}

// --- building a table anew

// Table i as r.from (frozen: read only) and stash_[i] (not written while it
// is frozen) built anew into r.built and r.builtStash as want_[i] says. The new
// lines are faulted in first, then every key is placed: a compact table's
// keys whose home line has no room, and the old stash's, go to the new
// stash. A doubling compact table's keys move in order of their lines, so
// the new lines are written front to back. False (nothing kept) when memory
// is refused or the thread is stopped.
bool seenSet::build(int i, rebuild& r, bool inThread, char* faulted) {
  const seenPart& from = r.from;
  const job& j = want_[i];
  const auto stopped = [this, inThread] { return inThread && growth_.stopped(); };
  const bool keepLines = ownsLines(from) && j.lines == from.lineMask + 1 && j.compact == from.compact;
  r.builtStash.release();
  r.builtStash.useRules(rules_);
  seenPart to = from;
  if (!keepLines) {
    char* m = faulted ? faulted : mapRegion(size_t{j.lines} * kLineBytes, false, rules_);
    if (!m) return false;
    to = tableIn(m, size_t{j.lines} * kLineBytes, j.lines, j.compact);
    if (!faulted && !populate(m, size_t{j.lines} * kLineBytes, stopped)) {
      munmap(m, to.mapped);
      return false;
    }
  } else if (faulted) {
    munmap(faulted, size_t{j.lines} * kLineBytes);
  }
  to.limit = limitFor(j.lines, j.compact);
  const uint64_t top = uint64_t(i) << 32;
  const auto put = [&](uint32_t v) {
    if (!j.compact) {
      placeWide(to, v);
      return true;
    }
    return placeCompact(to, v) || r.builtStash.add(top | v);
  };
  bool ok = !j.compact || r.builtStash.room(stash_[i].size() + j.stashRoom, true, stopped);
  if (ok && !keepLines && ownsLines(from)) {
    const uint32_t lines = from.lineMask + 1;
    for (uint32_t line = 0; ok && line < lines; ++line) {
      if ((line & 0xfff) == 0 && stopped()) ok = false;
      if (!from.compact) {
        const uint32_t* slots = lineAt(from, line);
        for (int s = 0; ok && s < kSlotsPerLine && slots[s] != 0; ++s) ok = put(slots[s]);
        // (A wide line may hold a key after a free slot: never, lines fill from the front.)
        continue;
      }
      const uint16_t* slots = line16(from, line);
      const uint32_t low = (uint32_t{1} << from.shift) - 1, high = uint32_t(uint64_t{line} << from.shift);
      for (int s = 0; ok && s < kRemaindersPerLine && slots[s] != 0; ++s) ok = put(high | (slots[s] & low));
    }
  }
  size_t moved = 0;
  stash_[i].each([&](uint64_t h) {
    if (ok && (++moved & 0xffff) == 0 && stopped()) ok = false;
    if (ok) ok = keepLines ? r.builtStash.add(h) : put(static_cast<uint32_t>(h));
  });
  if (!ok) {
    if (!keepLines) munmap(to.lines, to.mapped);
    r.builtStash.release();
    return false;
  }
  r.built = to;
  return true;
}

// (Under m_, by the caller or by the thread while no caller is in the set.)
// Table i is frozen: from now on its keys go aside until its rebuild is put
// in place.
void seenSet::freeze(int i) {
  aside_[i] = std::make_unique<rebuild>();
  rebuild& r = *aside_[i];
  r.from = parts_[i];
  r.from.limit = limitFor(r.from.lineMask + 1, r.from.compact);
  parts_[i].limit = 0;
  frozen_ |= 1u << i;
  toFreeze_ &= ~(1u << i);
  due_ = toFreeze_ | toPlace_;
  changed_.notify_all();
}

// (Under m_, likewise.) Table i's rebuild in place of the old table, or, if
// it failed, the old table back as it was; then the keys taken aside are
// recorded, while there is room. The old lines and stash go to the thread to
// unmap: a search reads no line of them after it sees placements() change.
void seenSet::putInPlace(int i) {
  rebuild& r = *aside_[i];
  seenPart& p = parts_[i];
  const uint32_t bit = 1u << i;
  toPlace_ &= ~bit;
  frozen_ &= ~bit;
  building_ &= ~bit;
  due_ = toFreeze_ | toPlace_;
  if (r.ok) {
    if (ownsLines(p) && r.built.lines != p.lines) toUnmap_.push_back({reinterpret_cast<char*>(p.lines), p.mapped});
    const seenStash::region old = stash_[i].takeRegion();
    if (old.at) toUnmap_.push_back({old.at, old.bytes});
    stash_[i].swap(r.builtStash);
    const uint32_t used = p.used;
    const bool hasZero = p.hasZero;
    p = r.built;
    p.used = used;
    p.hasZero = hasZero;
  } else {
    p.limit = r.from.limit;
    r.builtStash.release();
    cannotGrow_ |= bit;
  }
  r.ok = false;
  // The keys taken aside were counted; each is counted again as it is placed.
  p.used -= static_cast<uint32_t>(r.log.used);
  for (uint64_t held : r.log.slots) {
    if (held == 0 || p.used >= p.limit) continue;
    const uint32_t v = static_cast<uint32_t>(held - 1);
    if (!p.compact) placeWide(p, v);
    else if (!placeCompact(p, v) && !stash_[i].add(held - 1)) continue;
    ++p.used;
  }
  aside_[i].reset();
  viewStash(i);
  ++placements_;
  changed_.notify_all();
}


// --- the thread

// Starts the helper thread on what is queued (and the pages to give back);
// false when there is no thread to be had.
bool seenSet::startGrowth() {
  bool optional; // only pages to fault in or give back: no growth waits on it
  {
    std::lock_guard<std::mutex> lock(m_);
    if (running_) return true;
    if (queued_ == 0 && toUnmap_.empty() && toFault_.empty()) return true;
    running_ = true;
    optional = queued_ == 0;
  }
  growth_.finish(); // the last run's end
  if (growth_.start([this] { growthRun(); }, options_.stopGrowthAtCheck, optional)) return true;
  std::lock_guard<std::mutex> lock(m_);
  running_ = false;
  return false;
}

// The thread's run: the queued tables, most urgent first, each frozen (by the
// caller at its next tend() while one is in the set), built without the lock
// and put in place (likewise).
void seenSet::growthRun() {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    if (!toUnmap_.empty()) {
      std::vector<region> gone;
      gone.swap(toUnmap_);
      lock.unlock();
      for (const region& r : gone) munmap(r.at, r.bytes);
      lock.lock();
      continue;
    }
    if (!toFault_.empty()) {
      std::vector<region> fresh;
      fresh.swap(toFault_);
      lock.unlock();
      // Ahead of the search, which may be writing them: only the kernel's
      // faulting in, never a write (the search's writes are not seen by it).
      for (const region& r : fresh)
        for (size_t off = 0; off < r.bytes && !growth_.stopAsked(); off += kHugePage)
          if (madvise(r.at + off, std::min(kHugePage, r.bytes - off), MADV_POPULATE_WRITE) != 0) break;
      lock.lock();
      continue;
    }
    if (queued_ == 0 || growth_.stopped()) break;
    int i = -1;
    for (int k = 0; k < kParts; ++k)
      if (((queued_ >> k) & 1u) && (i < 0 || want_[k].urgency > want_[i].urgency)) i = k;
    const uint32_t bit = 1u << i;
    queued_ &= ~bit;
    building_ |= bit;
    // The new lines are mapped and faulted in (the slow part, on a host that
    // backs memory only when touched) before the table is frozen, so that its
    // keys go aside only while they move.
    char* faulted = nullptr;
    const job j = want_[i];
    if (!(frozen_ & bit) && !(j.lines == parts_[i].lineMask + 1 && j.compact == parts_[i].compact)) {
      lock.unlock();
      const size_t bytes = size_t{j.lines} * kLineBytes;
      faulted = mapRegion(bytes, false, rules_);
      if (faulted && !populate(faulted, bytes, [this] { return growth_.stopped(); })) {
        munmap(faulted, bytes);
        faulted = nullptr;
      }
      lock.lock();
    }
    if (!(frozen_ & bit)) {
      if (!held_) {
        freeze(i);
      } else {
        toFreeze_ |= bit;
        due_ = toFreeze_ | toPlace_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return (frozen_ & bit) || growth_.stopAsked(); });
        if (!(frozen_ & bit)) {
          if (faulted) munmap(faulted, size_t{j.lines} * kLineBytes);
          break;
        }
      }
    }
    lock.unlock();
    if (options_.beforeBuild) options_.beforeBuild();
    const bool ok = build(i, *aside_[i], true, faulted);
    lock.lock();
    aside_[i]->ok = ok;
    toPlace_ |= bit;
    if (!held_) putInPlace(i);
    else due_ = toFreeze_ | toPlace_;
    changed_.notify_all();
  }
  running_ = false;
  changed_.notify_all();
}

// Without the thread: the queued tables grown here and now.
void seenSet::growNow() {
  std::unique_lock<std::mutex> lock(m_);
  while (queued_) {
    const int i = __builtin_ctz(queued_);
    queued_ &= ~(1u << i);
    if (!((frozen_ >> i) & 1u)) freeze(i);
    lock.unlock();
    const bool ok = build(i, *aside_[i], false, nullptr);
    lock.lock();
    aside_[i]->ok = ok;
    putInPlace(i);
  }
}

// (Under m_, by the caller.) What the thread asked for.
void seenSet::serve() {
  while (toPlace_) putInPlace(__builtin_ctz(toPlace_));
  while (toFreeze_) freeze(__builtin_ctz(toFreeze_));
}

void seenSet::tend() {
  std::lock_guard<std::mutex> lock(m_);
  serve();
}

// The caller waits for the thread's run to end, doing what it asks meanwhile.
void seenSet::waitForGrowth() const {
  seenSet& me = const_cast<seenSet&>(*this);
  {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      me.serve();
      if (!running_) break;
      changed_.wait(lock);
    }
  }
  growth_.finish();
}

// The caller needs table i in place now (its keys aside have reached what
// the rebuild has room for): it waits for the thread's build, or, with no
// thread at it, gives up the rebuild.
void seenSet::finishTable(int i) {
  std::unique_lock<std::mutex> lock(m_);
  const uint32_t bit = 1u << i;
  for (;;) {
    serve();
    if (!(frozen_ & bit)) return;
    if (!running_) {
      queued_ &= ~bit;
      aside_[i]->ok = false;
      putInPlace(i);
      return;
    }
    changed_.wait(lock);
  }
}

size_t seenSet::heldBytes() const {
  size_t n = sizeof(*this);
  for (int i = 0; i < kParts; ++i) {
    if (ownsLines(parts_[i])) n += (parts_[i].lineMask + size_t{1}) * kLineBytes;
    n += stash_[i].bytes();
  }
  return n;
}

// --- the caller's calls

void seenSet::reserve(size_t more) {
  holding h(*this);
  waitForGrowth();
  cannotGrow_ = 0;
  plan(more, false);
  growNow();
}

void seenSet::growAhead() {
  holding h(*this);
  cannotGrow_ = 0;
  plan(ahead_, true);
  if (!startGrowth()) { // no thread: the growth waits for need
    std::lock_guard<std::mutex> lock(m_);
    queued_ &= frozen_;
  }
}

seenSet::searchView seenSet::beginSearch() {
  {
    std::lock_guard<std::mutex> lock(m_);
    serve();
    held_ = true;
  }
  cannotGrow_ = 0;
  plan(ahead_, false);
  if (!startGrowth()) growNow();
  return {parts_};
}

void seenSet::endSearch(size_t judged) {
  sawSearch(judged);
  plan(ahead_, true);
  {
    std::lock_guard<std::mutex> lock(m_);
    serve();
    held_ = false;
  }
  changed_.notify_all();
  if (startGrowth()) return;
  std::vector<region> gone;
  {
    std::lock_guard<std::mutex> lock(m_);
    queued_ &= frozen_; // the growth waits for need
    toFault_.clear();   // and the search writes its new tables in
    gone.swap(toUnmap_);
  }
  for (const region& r : gone) munmap(r.at, r.bytes);
}

// A table at its limit: room now if it has no lines; frozen and handed to
// the thread if it may grow (true: its keys go aside); grown here without a
// thread; false when it cannot grow.
bool seenSet::atLimit(int i) {
  const uint32_t bit = 1u << i;
  if (tendDue()) tend();
  if (frozen_ & bit) return true;
  seenPart& p = parts_[i];
  if (p.used < p.limit || (cannotGrow_ & bit)) return false;
  if (!ownsLines(p)) {
    if (!firstLines(i, kMinLines)) cannotGrow_ |= bit;
    return false;
  }
  // It doubles (the growth planned ahead was short of this search's keys).
  const uint32_t lines = p.lineMask + 1;
  if (lines >= largest()) { // (a stash of its own grows as keys come)
    cannotGrow_ |= bit;
    return false;
  }
  job j = jobFor(i, 0, false);
  j.lines = lines * 2;
  j.compact = p.compact || (compactMax_ && j.lines >= kCompactLines);
  j.urgency = 1;
  {
    std::lock_guard<std::mutex> lock(m_);
    queue(i, j); // (none if the thread has picked it and waits for it to be frozen)
    freeze(i);
  }
  if (startGrowth()) return true;
  growNow();
  return false;
}

// The keys of a frozen table: looked up in its old lines and stash (which
// only the thread reads meanwhile) and in its log, and recorded in the log,
// until the log holds what the rebuild has room for.
bool seenSet::insertAside(int i, uint64_t h) {
  seenPart& p = parts_[i];
  rebuild& r = *aside_[i];
  if (p.used >= limitFor(want_[i].lines, want_[i].compact)) {
    finishTable(i);
    return insertHere(h);
  }
  switch (lookUp<plainLines>(p, h)) {
  case inLines::found:
    return false;
  case inLines::askStash:
    if (stash_[i].find(h)) return false;
    break;
  case inLines::absent:
    break;
  }
  keyLog& log = r.log;
  if (2 * (log.used + 1) > log.slots.size()) { // kept at most half full
    std::vector<uint64_t> grown(std::max<size_t>(1024, 2 * log.slots.size()));
    for (uint64_t held : log.slots)
      if (held) {
        size_t s = stashSlot(held - 1, grown.size() - 1);
        while (grown[s]) s = (s + 1) & (grown.size() - 1);
        grown[s] = held;
      }
    log.slots.swap(grown);
  }
  const size_t mask = log.slots.size() - 1;
  for (size_t s = stashSlot(h, mask);; s = (s + 1) & mask) {
    if (log.slots[s] == h + 1) return false;
    if (log.slots[s] == 0) {
      log.slots[s] = h + 1;
      ++log.used;
      ++p.used;
      return true;
    }
  }
}

bool seenSet::stashInsert(int i, uint64_t h) {
  if (stash_[i].find(h)) return false;
  seenPart& p = parts_[i];
  if (p.used < p.limit && stash_[i].add(h)) {
    ++p.used;
    viewStash(i); // it may have grown
  }
  return true;
}

// --- clearing

// Growth under way stopped, and what it had built or taken aside dropped.
void seenSet::dropAside() {
  growth_.cancel([this] {
    std::lock_guard<std::mutex> lock(m_);
    changed_.notify_all();
  });
  std::lock_guard<std::mutex> lock(m_);
  for (int i = 0; i < kParts; ++i) {
    if (!aside_[i]) continue;
    rebuild& r = *aside_[i];
    if ((toPlace_ >> i) & 1u && r.ok && r.built.lines != parts_[i].lines) munmap(r.built.lines, r.built.mapped);
    if ((frozen_ >> i) & 1u) parts_[i].limit = r.from.limit;
    aside_[i].reset();
  }
  toFault_.clear();
  queued_ = frozen_ = building_ = toFreeze_ = toPlace_ = 0;
  due_ = 0;
  cannotGrow_ = 0;
  running_ = false;
}

void seenSet::clear() {
  holding h(*this);
  dropAside();
  // What an empty set's first search takes, in wide tables.
  const size_t entries = shareOf(ahead_);
  const uint32_t wideLargest = compactMax_ ? kCompactLines / 2 : wideMax_;
  uint32_t keep = kMinLines;
  while (keep < wideLargest && limitFor(keep, false) < entries) keep *= 2;

  std::vector<region> tails;
  tails.swap(toUnmap_);
  for (int i = 0; i < kParts; ++i) {
    seenPart& p = parts_[i];
    if (ownsLines(p) && (p.used > 0 || p.mapped != size_t{keep} * kLineBytes)) {
      // A fresh table, its pages faulted in as the next search writes them:
      // zeroing the old one would cost a few ms at the bound, and giving its
      // pages back takes the kernel about 80 ms a gigabyte.
      tails.push_back({reinterpret_cast<char*>(p.lines), p.mapped});
      char* m = mapRegion(size_t{keep} * kLineBytes, false, rules_);
      p = m ? tableIn(m, size_t{keep} * kLineBytes, keep, false) : seenPart{};
    }
    p.used = 0;
    p.hasZero = false;
    const seenStash::region stash = stash_[i].takeRegion();
    if (stash.at) tails.push_back({stash.at, stash.bytes});
    stashNoted_[i] = stashAhead_[i] = 0; // a new history's tables fill from empty
    viewStash(i);
  }
  if (tails.empty()) return;
  // A helper thread hands the old pages back, so that a new result costs the
  // same at any size. It touches nothing but these unmapped ranges.
  const auto unmapTails = [tails] {
    for (const region& r : tails) munmap(r.at, r.bytes);
  };
  unmapping_.finish(); // the last clear's pages, given back by now
  if (!unmapping_.start(unmapTails)) unmapTails(); // no thread to be had (nor its memory): here
}
