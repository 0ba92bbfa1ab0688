#include "app/seenSet.h"

#include <algorithm>

namespace {
constexpr int kStartLog2 = 6;
// 0.7 keeps linear probing short and an entry under 12 bytes at any size.
uint32_t limitFor(size_t slots) { return static_cast<uint32_t>(slots * 7 / 10); }
} // namespace

seenSet::seenSet() {
  for (part& p : parts_) {
    p.slots.assign(size_t{1} << kStartLog2, 0);
    p.limit = limitFor(p.slots.size());
    p.shift = 32 - kStartLog2;
  }
}

namespace {
uint64_t unshiftRight(uint64_t x, int s, uint64_t mask) {
  uint64_t y = x;
  for (int i = 0; i < 37; i += s) y = x ^ (y >> s);
  return y & mask;
}
uint64_t inverseOdd(uint64_t a) { // Newton: each step doubles the correct low bits
  uint64_t x = a;
  for (int i = 0; i < 6; ++i) x *= 2 - a * x;
  return x;
}
} // namespace

uint64_t seenSet::unmix(uint64_t h) {
  uint64_t x = h & kKeyMask;
  x = unshiftRight(x, 19, kKeyMask);
  x = (x * inverseOdd(kMul2)) & kKeyMask;
  x = unshiftRight(x, 17, kKeyMask);
  x = (x * inverseOdd(kMul1)) & kKeyMask;
  return unshiftRight(x, 18, kKeyMask);
}

bool seenSet::contains(uint64_t key) const {
  const uint64_t h = mix(key);
  const part& p = parts_[h >> 32];
  const uint32_t v = static_cast<uint32_t>(h);
  if (v == 0) return p.hasZero;
  const uint32_t mask = static_cast<uint32_t>(p.slots.size()) - 1;
  for (uint32_t i = slot(v, p.shift);; i = (i + 1) & mask) {
    if (p.slots[i] == v) return true;
    if (p.slots[i] == 0) return false;
  }
}

void seenSet::clear() {
  for (part& p : parts_) {
    std::fill(p.slots.begin(), p.slots.end(), 0u);
    p.used = 0;
    p.hasZero = false;
  }
  size_ = 0;
}

size_t seenSet::bytes() const {
  size_t n = sizeof(*this);
  for (const part& p : parts_) n += p.slots.capacity() * sizeof(uint32_t);
  return n;
}

void seenSet::place(part& p, uint32_t v) {
  const uint32_t mask = static_cast<uint32_t>(p.slots.size()) - 1;
  uint32_t i = slot(v, p.shift);
  while (p.slots[i] != 0) i = (i + 1) & mask;
  p.slots[i] = v;
}

void seenSet::grow(part& p) {
  std::vector<uint32_t> old(p.slots.size() * 2, 0u);
  old.swap(p.slots);
  --p.shift;
  p.limit = limitFor(p.slots.size());
  for (uint32_t v : old)
    if (v != 0) place(p, v);
}
