/*
 * Detects which instruction-set paths the CPU can run and holds a pointer to the kernel in use.
 * The first call to current() picks the best path; useIsaPath overwrites that pointer, and
 * activeKernel reads it on each call.
 */
#include "engine/isaPath.h"

#include <cstdlib>

extern const isaKernel scalarKernel, sse2Kernel, avx2Kernel, avx512Kernel;

namespace {

const isaKernel* kernelOf(isaPath p) {
  switch (p) {
  case isaPath::scalar:
    return &scalarKernel;
#if defined(__x86_64__)
  case isaPath::sse2:
    return &sse2Kernel;
  case isaPath::avx2:
    return &avx2Kernel;
  case isaPath::avx512:
    return &avx512Kernel;
#else
  default:
    break;
#endif
  }
  // Outside x86-64 every path ends up at the scalar kernel, so the vector kernels are not
  // referenced there.
  return &scalarKernel;
}

// Chosen on first use, not by a static initializer: the CPU model must be read first.
const isaKernel*& current() {
  // Initialised once, on the first call; returning a reference lets useIsaPath replace the pointer
  // afterwards.
  static const isaKernel* kernel = kernelOf(bestIsaPath());
  return kernel;
}

} // namespace

const char* isaPathName(isaPath p) {
  switch (p) {
  case isaPath::scalar:
    return "scalar";
  case isaPath::sse2:
    return "sse2";
  case isaPath::avx2:
    return "avx2";
  case isaPath::avx512:
    return "avx512";
  }
  return "?";
}

bool cpuHas(isaPath p) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  switch (p) {
  case isaPath::scalar:
  case isaPath::sse2:
    return true;
  case isaPath::avx2:
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
  case isaPath::avx512:
    // The AVX2 test is repeated because this path also uses BMI2 and POPCNT instructions.
    return cpuHas(isaPath::avx2) && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq");
  }
  return false;
#else
  return p == isaPath::scalar;
#endif
}

isaPath bestIsaPath() {
  isaPath best = isaPath::scalar;
  // kIsaPaths runs from narrowest to widest, so the last supported entry wins.
  for (isaPath p : kIsaPaths)
    if (cpuHas(p)) best = p;
  return best;
}

void useIsaPath(isaPath p) {
  // Stops before installing a kernel whose instructions this CPU would fault on.
  if (!cpuHas(p)) std::abort();
  current() = kernelOf(p);
}

const isaKernel& activeKernel() { return *current(); }
