/*
 * Seeds the generator state and refills the output buffer block by block, sliding kept outputs to
 * the front when the next block would not fit.
 */
#include "engine/random.h"

#include <cstdlib>
#include <cstring>

#include "engine/isaPath.h"

mtBatch randx_;

uint32_t randx() { return randx_(); }

mtBatch::mtBatch(uint32_t seed) {
  state_[0] = seed;
  for (int i = 1; i < kN; ++i)
    state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<uint32_t>(i);
}

int mtBatch::more(int keepFrom) {
  int shift = 0;
  if (buf_.end + kN > kCap) {
    // With 4992 outputs all handed out, operator() passes 4368: the last 624 move to the front and
    // pos becomes 624.
    shift = keepFrom < 0 ? 0 : keepFrom;
    if (buf_.end - shift + kN > kCap) std::abort(); // a single draw spanning thousands of outputs
    std::memmove(buf_.out, buf_.out + shift, sizeof(uint32_t) * (buf_.end - shift));
    std::memmove(buf_.res, buf_.res + shift, buf_.end - shift);
    // base grows by what pos loses, so drawn() is unchanged by the slide.
    buf_.base += static_cast<uint64_t>(shift);
    buf_.pos -= shift;
    buf_.end -= shift;
  }
  activeKernel().mtBlock(state_, buf_.out + buf_.end, buf_.res + buf_.end);
  buf_.end += kN;
  return shift;
}
