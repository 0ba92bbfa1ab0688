#include "math/random.h"

#include <cstring>

mtBatch randx_;

uint32_t randx() { return randx_(); }

mtBatch::mtBatch(uint32_t seed) {
  state_[0] = seed;
  for (int i = 1; i < kN; ++i)
    state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<uint32_t>(i);
}

void mtBatch::rewind(mark m) {
  if (blocks_ != m.blocks) { // one refill since: its predecessor was kept
    std::memcpy(state_, prevState_, sizeof state_);
    std::memcpy(out_, prevOut_, sizeof out_);
    --blocks_;
  }
  pos_ = m.pos;
}

void mtBatch::refill() {
  // Copying 5 KB every 624 outputs costs far less than what a rewind saves.
  std::memcpy(prevState_, state_, sizeof state_);
  std::memcpy(prevOut_, out_, sizeof out_);

  constexpr int kM = 397;
  constexpr uint32_t kUpper = 0x80000000u, kLower = 0x7fffffffu, kA = 0x9908b0dfu;
  uint32_t* s = state_;
  // In place, in runs that need no modulo; -(y & 1) selects kA without a branch.
  int i = 0;
  for (; i < kN - kM; ++i) {
    const uint32_t y = (s[i] & kUpper) | (s[i + 1] & kLower);
    s[i] = s[i + kM] ^ (y >> 1) ^ (-(y & 1u) & kA);
  }
  for (; i < kN - 1; ++i) {
    const uint32_t y = (s[i] & kUpper) | (s[i + 1] & kLower);
    s[i] = s[i + kM - kN] ^ (y >> 1) ^ (-(y & 1u) & kA);
  }
  {
    const uint32_t y = (s[kN - 1] & kUpper) | (s[0] & kLower);
    s[kN - 1] = s[kM - 1] ^ (y >> 1) ^ (-(y & 1u) & kA);
  }
  for (int j = 0; j < kN; ++j) {
    uint32_t y = s[j];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    out_[j] = y;
  }
  pos_ = 0;
  ++blocks_;
}
