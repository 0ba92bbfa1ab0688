// The plain path: no vector code at all, for any CPU.
#include "engine/isaPath.h"
#include "engine/searchPath.inc"

extern const isaKernel scalarKernel = {mtBlock<plainPieces>, search<plainPieces>};
