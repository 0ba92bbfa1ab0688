#pragma once
#include <cstdint>

// MT19937 (seed 5489 by default) producing exactly std::mt19937's stream, a
// whole block of 624 outputs at a time, each output stored beside its residue
// modulo 37 (what the split search consumes). The block is made by the code of
// the instruction-set path in use (see isaPath.h); every path gives the same
// outputs. Outputs already handed out stay in the buffer for a while, so that
// outputs taken ahead of need can be given back by moving the window's
// position back: at least the last 624 handed out stay.
class mtBatch {
public:
  static constexpr int kN = 624;
  static constexpr int kCap = 8 * kN; // outputs the buffer holds

  explicit mtBatch(uint32_t seed = 5489u);

  uint32_t operator()() {
    if (buf_.pos == buf_.end) more(buf_.pos - kN);
    return buf_.out[buf_.pos++];
  }

  // How many outputs have been handed out since construction.
  uint64_t drawn() const { return buf_.base + static_cast<uint64_t>(buf_.pos); }

  // The buffer as the search reads it: out[i] is output number base + i of the
  // stream and res[i] its residue modulo 37, for i in [0, end); pos is the next
  // one to hand out.
  struct window {
    alignas(64) uint32_t out[kCap];
    alignas(64) uint8_t res[kCap + 64];
    int pos = 0, end = 0;
    uint64_t base = 0;
  };
  window& raw() { return buf_; }

  // Appends the next block, dropping outputs before index `keepFrom` if room
  // is needed. Returns how far the kept indices moved down.
  int more(int keepFrom);

private:
  alignas(64) uint32_t state_[kN];
  window buf_;
};

// The program's one random source, seeded with 5489 before main.
extern mtBatch randx_;

// The next 32-bit output of randx_.
uint32_t randx();
