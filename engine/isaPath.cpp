/*
 * Decides which instruction-set kernel runs and hands it out. The first use of the path resolves
 * ZUNO_ISA against the CPU's features and keeps the answer in one function-local static.
 * useIsaPath overwrites that static, and activeKernel maps it to a kernel at each call.
 */
#include "engine/isaPath.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern const isaKernel scalarKernel, sse2Kernel, avx2Kernel, avx512Kernel;

namespace {

// Off x86-64 every path maps to the scalar kernel, so the other three are not referenced there and
// need not be linked.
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
  return &scalarKernel;
}

isaPath startingPath() {
  std::string note;
  const isaPath p = requestedIsaPath(std::getenv("ZUNO_ISA"), note);
  if (!note.empty()) std::fputs(note.c_str(), stderr);
  return p;
}

// Chosen on first use, not by a static initializer: the CPU model must be read first.
isaPath& current() {
  static isaPath path = startingPath();
  return path;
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
    // The AVX2 kernel also uses a bit deposit and popcount instructions, so AVX2 alone is not
    // enough.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
  case isaPath::avx512:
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
  // The last supported entry wins, so kIsaPaths must stay ordered from narrowest to widest.
  for (isaPath p : kIsaPaths)
    if (cpuHas(p)) best = p;
  return best;
}

isaPath requestedIsaPath(const char* request, std::string& note) {
  note.clear();
  const isaPath best = bestIsaPath();
  if (!request || !*request) return best;
  for (isaPath p : kIsaPaths) {
    // The match is exact and case-sensitive: "AVX2" ends in the note about unknown names.
    if (std::strcmp(request, isaPathName(p)) != 0) continue;
    if (cpuHas(p)) return p;
    note = std::string("zuno: ZUNO_ISA=") + request + ": this CPU has no " + request + "; " + isaPathName(best) +
           " is used\n";
    return best;
  }
  std::string names;
  for (isaPath p : kIsaPaths) names += std::string(names.empty() ? "" : ", ") + isaPathName(p);
  note = std::string("zuno: ZUNO_ISA=") + request + " is not one of " + names + "; ignored\n";
  return best;
}

void useIsaPath(isaPath p) {
  // Stops here rather than at an illegal instruction inside a kernel.
  if (!cpuHas(p)) std::abort();
  current() = p;
}

isaPath activeIsaPath() { return current(); }

const isaKernel& activeKernel() { return *kernelOf(current()); }
