// The plain path: no vector code at all, for any CPU.
#include "engine/isaPath.h"

#define ZUNO_POPCOUNT(m) count37Plain(m)
#define ZUNO_OR18(r) or18Plain(r)
#define ZUNO_LINE_MASKS(slots, v, eq, free)                                                        \
  do {                                                                                             \
    eq = free = 0;                                                                                 \
    for (int s_ = 0; s_ < 16; ++s_) {                                                              \
      eq |= unsigned((slots)[s_] == (v)) << s_;                                                    \
      free |= unsigned((slots)[s_] == 0) << s_;                                                    \
    }                                                                                              \
  } while (0)
#include "engine/searchPath.inc"

extern const isaKernel scalarKernel = {mtBlock, search};
