#pragma once
#include <cstdint>
#include <string>

// The instruction-set paths of the random source and the split search. One
// portable binary carries them all and picks the widest the CPU has; every
// path gives exactly the same results. `scalar` and `sse2` use only what every
// x86-64 CPU has.
enum class isaPath { scalar, sse2, avx2, avx512 };
constexpr isaPath kIsaPaths[] = {isaPath::scalar, isaPath::sse2, isaPath::avx2, isaPath::avx512};

const char* isaPathName(isaPath p);
bool cpuHas(isaPath p);
isaPath bestIsaPath();

// The path asked for by `request` (the value of ZUNO_ISA, or nullptr), no
// wider than the CPU has: a wider one gives the widest the CPU has; none, an
// empty one or a name not in kIsaPaths gives the best. `note`: a line for
// stderr when the request is not taken as it stands, else empty.
isaPath requestedIsaPath(const char* request, std::string& note);

// Chooses the path in use; until then it is the one ZUNO_ISA asks for
// (requestedIsaPath, its note written to stderr on first use).
// REQUIRES: cpuHas(p).
void useIsaPath(isaPath p);
// The path in use.
isaPath activeIsaPath();

struct searchArgs;
struct splitChoice;

// One path's code.
struct isaKernel {
  // One MT19937 block: twists `state` and writes the 624 tempered outputs and
  // their residues modulo 37.
  void (*mtBlock)(uint32_t* state, uint32_t* out, uint8_t* res);
  // The timed search (see searchSplit).
  void (*search)(const searchArgs& args, splitChoice& best);
};
const isaKernel& activeKernel();
