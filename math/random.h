#pragma once
#include <cstdint>

// MT19937 (seed 5489 by default) producing exactly std::mt19937's stream, but a
// whole block of 624 outputs at a time: the twist runs without branches and the
// tempered block is handed out from a buffer, which is what the split search
// spends most of its time on. The block before the present one is kept, so
// that outputs taken ahead of need can be given back (see rewind).
class mtBatch {
public:
  explicit mtBatch(uint32_t seed = 5489u);

  uint32_t operator()() {
    if (pos_ == kN) refill();
    return out_[pos_++];
  }

  // How many outputs have been handed out since construction.
  uint64_t drawn() const { return blocks_ * kN + pos_ - kN; }

  // A point of the stream to come back to.
  struct mark {
    uint64_t blocks;
    int pos;
  };
  mark where() const { return {blocks_, pos_}; }

  // Makes the stream continue from `m` again, as if nothing had been drawn
  // since. REQUIRES: at most 624 outputs drawn since `m` was taken.
  void rewind(mark m);

private:
  static constexpr int kN = 624;
  void refill();

  uint32_t state_[kN];
  uint32_t out_[kN] = {};
  uint32_t prevState_[kN] = {}; // the block before, for rewind
  uint32_t prevOut_[kN] = {};
  int pos_ = kN;
  uint64_t blocks_ = 0;
};

// The program's one random source, seeded with 5489 before main.
extern mtBatch randx_;

// The next 32-bit output of randx_.
uint32_t randx();
